// The browser build in headless Chromium: Level 0 played to its end through its walkthrough, the
// title's play button tapped with real touch events, saved progress found after a reload, and a
// drawn frame. Prints the first-frame time of the title. Exits non-zero on the first failure.
import { chromium } from "playwright-core";
import { createServer } from "node:http";
import { readFile, stat } from "node:fs/promises";
import { execFileSync } from "node:child_process";
import path from "node:path";

const root = process.argv[2];
const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
                ".data": "application/octet-stream" };

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`]).toString().trim();
    } catch {}
  }
  throw new Error("no Chromium on the PATH (set CHROMIUM to its path)");
}

// A plain static server on the loopback address, on a port the system picks.
async function serve() {
  const server = createServer(async (req, res) => {
    const url = new URL(req.url, "http://127.0.0.1");
    const file = path.join(root, path.normalize(decodeURIComponent(url.pathname)).replace(/^(\.\.[/\\])+/, ""));
    try {
      const f = (await stat(file)).isDirectory() ? path.join(file, "index.html") : file;
      const body = await readFile(f);
      res.writeHead(200, { "content-type": types[path.extname(f)] || "application/octet-stream" });
      res.end(body);
    } catch {
      res.writeHead(404);
      res.end();
    }
  });
  await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
  return server;
}

const failures = [];
function check(ok, what) {
  console.log(`${ok ? "ok" : "FAIL"}: ${what}`);
  if (!ok) failures.push(what);
}

// Log lines of the game, and a promise for the first line matching a pattern.
function watchLog(page) {
  const lines = [];
  const waiters = [];
  page.on("console", (m) => {
    const t = m.text();
    lines.push(t);
    for (const w of waiters.slice()) if (w.re.test(t)) { waiters.splice(waiters.indexOf(w), 1); w.ok(t); }
  });
  page.on("pageerror", (e) => lines.push("page error: " + e.message));
  return {
    lines,
    waitFor(re, ms) {
      const seen = lines.find((t) => re.test(t));
      if (seen) return Promise.resolve(seen);
      return new Promise((ok, fail) => {
        const w = { re, ok };
        waiters.push(w);
        setTimeout(() => fail(new Error(`no log line ${re} within ${ms / 1000} s`)), ms);
      });
    },
  };
}

async function uiPoint(page, name) {
  return page.evaluate((n) => {
    const M = window.Module;
    if (!M || !M._paper_web_ui_point) return null;
    const len = M.lengthBytesUTF8(n) + 1, s = M._malloc(len), out = M._malloc(16);
    M.stringToUTF8(n, s, len);
    const found = M._paper_web_ui_point(s, out);
    const p = found ? { x: M.HEAPF64[out >> 3], y: M.HEAPF64[(out >> 3) + 1] } : null;
    M._free(s); M._free(out);
    return p;
  }, name);
}

async function waitForUiPoint(page, name, ms) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    const p = await uiPoint(page, name);
    if (p) return p;
    await page.waitForTimeout(100);
  }
  return null;
}

// A real touch through the DevTools protocol: down and up at one point.
async function touchTap(page, p) {
  const cdp = await page.context().newCDPSession(page);
  const point = [{ x: p.x, y: p.y, id: 1, radiusX: 4, radiusY: 4, force: 1 }];
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: point });
  await page.waitForTimeout(80);
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  await cdp.detach();
}

// The canvas shows a picture: many colours, not one cleared screen.
async function drawnColours(page) {
  return page.evaluate(() => {
    const c = document.getElementById("canvas");
    const t = document.createElement("canvas");
    t.width = 96; t.height = 96;
    const g = t.getContext("2d");
    g.drawImage(c, 0, 0, 96, 96);
    const d = g.getImageData(0, 0, 96, 96).data;
    const seen = new Set();
    for (let i = 0; i < d.length; i += 4) seen.add((d[i] >> 3) << 10 | (d[i + 1] >> 3) << 5 | (d[i + 2] >> 3));
    return seen.size;
  });
}

const server = await serve();
const base = `http://127.0.0.1:${server.address().port}/`;
const args = ["--enable-unsafe-swiftshader", "--use-angle=swiftshader", "--disable-background-networking",
              "--disable-component-update", "--disable-sync", "--no-first-run", "--disable-quic",
              "--autoplay-policy=no-user-gesture-required"];
const browser = await chromium.launch({ executablePath: findChromium(), headless: true, args });
try {
  // 1. Level 0 through its walkthrough, to its end.
  {
    const ctx = await browser.newContext({ viewport: { width: 1280, height: 720 } });
    const page = await ctx.newPage();
    const log = watchLog(page);
    await page.goto(base + "?scene=Level0&autoplay=1");
    let last = "", ended = false;
    try {
      last = await log.waitFor(/^autoplay: (level ended|failed)/, 600000);
      ended = last.startsWith("autoplay: level ended");
    } catch (e) {
      last = e.message;
    }
    const code = await page.evaluate(() => window.Module && window.Module.paperExitCode);
    check(ended && code === 0, `Level 0 plays to its end in the browser (${last}; exit code ${code})`);
    if (!ended) console.log(log.lines.slice(-15).join("\n"));
    await ctx.close();
  }

  // 2. A phone: the title's first frame, a touch on PLAY, the scene change, a reload.
  {
    const ctx = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 2,
                                           hasTouch: true, isMobile: true });
    const page = await ctx.newPage();
    const log = watchLog(page);
    const t0 = Date.now();
    await page.goto(base);
    await page.waitForFunction(() => (window.Module && window.Module.paperFrames) >= 1, null, { timeout: 30000 });
    const firstFrame = (Date.now() - t0) / 1000;
    console.log(`title: first frame ${firstFrame.toFixed(2)} s after the page was asked for`);
    check(firstFrame < 3, `the title's first frame within 3 s (${firstFrame.toFixed(2)} s)`);
    const play = await waitForUiPoint(page, "ButtonPlay", 20000);
    check(!!play, "the play button is on screen");
    if (play) {
      await page.waitForTimeout(1500);  // the title's fade-in
      await touchTap(page, play);
      let loaded = "";
      try { loaded = await log.waitFor(/scene 'Level0' loaded/, 30000); } catch (e) { loaded = e.message; }
      check(/Level0/.test(loaded), `a touch on PLAY opens Level 0 (${loaded})`);
      await page.waitForTimeout(4000);
      const colours = await drawnColours(page);
      check(colours > 40, `the canvas shows a drawn frame (${colours} colours)`);
      // Hidden, the game pauses and saves (once its opening cutscene is over: nothing is saved
      // while the level is busy); the page's storage keeps it across a reload.
      const setHidden = (hidden) => page.evaluate((h) => {
        Object.defineProperty(document, "visibilityState", { value: h ? "hidden" : "visible", configurable: true });
        Object.defineProperty(document, "hidden", { value: h, configurable: true });
        document.dispatchEvent(new Event("visibilitychange"));
      }, hidden);
      const hasSnapshot = () => page.evaluate(() => {
        try { return window.Module.FS.readdir("/data").includes("Level0.json"); } catch (e) { return false; }
      });
      for (let i = 0; i < 60 && !(await hasSnapshot()); ++i) {
        await setHidden(true);
        await page.waitForTimeout(200);
        await setHidden(false);
        await page.waitForTimeout(800);
      }
      await setHidden(true);
      await page.waitForTimeout(2500);  // the storage is written a moment after the file
      await page.reload();
      await page.waitForFunction(() => (window.Module && window.Module.paperFrames) >= 1, null, { timeout: 30000 });
      const saved = await page.evaluate(() => {
        try { return window.Module.FS.readdir("/data"); } catch (e) { return []; }
      });
      check(saved.includes("Level0.json") && saved.includes("prefs.json"),
            `saves survive a reload (${saved.filter((n) => n[0] !== ".").join(", ")})`);
    }
    await ctx.close();
  }
} finally {
  await browser.close();
  // The page's keep-alive connections would hold the process open after the server closes.
  server.closeAllConnections();
  server.close();
}
if (failures.length) {
  console.log(`browser test: ${failures.length} failure(s)`);
  process.exit(1);
}
console.log("browser test: all passed");
process.exit(0);
