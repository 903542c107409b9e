# Top-level entry points. `make play` and `make test` do all set-up on a fresh Debian machine.
BUILD      ?= build
TESTBUILD  ?= build-test
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_ARGS ?=
# Fuzzing (clang + libFuzzer) and the long reliability run.
FUZZBUILD  ?= build-fuzz
SECONDS    ?= 60
FUZZ_JOBS  ?= 1
SOAK_EVENTS ?= 1000000
SOAK_KILLS  ?= 1000
SOAK_FUZZ_SECONDS ?= 3600
# The browser build, and the desktop build whose resources and sound tool it uses.
WEBBUILD   ?= build-web
WEBNATIVE  ?= $(BUILD)
WEBPORT    ?= 8000
export NODE_PATH = /usr/share/nodejs

.PHONY: all deps configure build play test bench clean fuzz fuzz-build soak web serve web-test

all: build

deps:
	@./tools/install-deps.sh

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)

configure: $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Window when there is a display, a headless demo otherwise. Builds only the game itself.
play: deps configure
	cmake --build $(BUILD) -j $(JOBS) --target papershards
	@./tools/play.sh $(BUILD)/papershards

$(TESTBUILD)/CMakeCache.txt:
	cmake -S . -B $(TESTBUILD) -DCMAKE_BUILD_TYPE=Debug -DPAPER_SANITIZE=ON $(CMAKE_ARGS)

test: deps $(TESTBUILD)/CMakeCache.txt
	cmake --build $(TESTBUILD) -j $(JOBS)
	cd $(TESTBUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) web-test WEBNATIVE=$(TESTBUILD)

# The browser build: build-web/index.html, its script, its wasm and the packed content. The
# sound clips are made again at most 22050 samples a second in 8-bit mu-law, half the download.
web: deps
	@./tools/install-deps.sh --web
	@[ -f $(WEBNATIVE)/CMakeCache.txt ] || cmake -S . -B $(WEBNATIVE) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)
	cmake --build $(WEBNATIVE) -j $(JOBS) --target resources
	rm -rf $(WEBBUILD)/resources && mkdir -p $(WEBBUILD) && cp -r $(WEBNATIVE)/resources $(WEBBUILD)/resources
	rm -rf $(WEBBUILD)/resources/Audio && $(WEBNATIVE)/papershards_synth --rate 22050 --mu-law $(WEBBUILD)/resources/Audio
	@[ -f $(WEBBUILD)/CMakeCache.txt ] || emcmake cmake -S . -B $(WEBBUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(WEBBUILD) -j $(JOBS)
	cd $(WEBBUILD) && python3 /usr/share/emscripten/tools/file_packager.py papershards.data \
	  --preload resources@/resources --js-output=papershards-data.js

# Serves the browser build on this machine only, for a person to open.
serve: web
	@echo "Paper Shards at http://127.0.0.1:$(WEBPORT)/"
	cd $(WEBBUILD) && python3 -m http.server $(WEBPORT) --bind 127.0.0.1

# Plays the browser build in headless Chromium (tests/web).
web-test: web
	@./tools/install-deps.sh --web-test
	./tests/web/run.sh $(WEBBUILD)

# libFuzzer targets for every reader of outside data, each run SECONDS on a corpus made from
# content/ (fuzz/readers.txt lists the readers).
fuzz: fuzz-build
	./fuzz/run.sh $(FUZZBUILD) $(SECONDS) $(FUZZ_JOBS)

fuzz-build: deps
	@./tools/install-deps.sh --fuzz
	@[ -f $(FUZZBUILD)/CMakeCache.txt ] || CC=clang CXX=clang++ cmake -S . -B $(FUZZBUILD) \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPAPER_FUZZ=ON -DPAPER_TESTS=OFF -DPAPER_BENCH=OFF $(CMAKE_ARGS)
	cmake --build $(FUZZBUILD) -j $(JOBS) --target fuzz_all

# The long run: SOAK_EVENTS random events on every level, SOAK_KILLS kills during writes, and
# every fuzz target for SOAK_FUZZ_SECONDS; figures in $(TESTBUILD)/soak-report.txt.
soak: deps $(TESTBUILD)/CMakeCache.txt
	cmake --build $(TESTBUILD) -j $(JOBS) --target papershards_soak papershards_sudden_death
	$(MAKE) fuzz-build
	./tools/soak.sh $(TESTBUILD) $(FUZZBUILD) $(SOAK_EVENTS) $(SOAK_KILLS) $(SOAK_FUZZ_SECONDS) $(JOBS)

bench: deps configure
	cmake --build $(BUILD) -j $(JOBS) --target papershards_bench
	$(BUILD)/papershards_bench

clean:
	rm -rf $(BUILD) $(TESTBUILD) $(FUZZBUILD) $(WEBBUILD)
