#pragma once
// Shared helpers of the game: rounding, angles and clamps, names with numbers, mesh bounds,
// scene-tree searches, and saving and loading text and records. Main thread.
//
// What it keeps for the run, and nothing else: the anti-aliasing switch `FXon` and the frame-rate
// counter of calcFPS (`m_frameCounter`, `m_timeCounter`, `m_lastFramerate`, `m_refreshTime`).
// ResetState puts them back as a run starts.
#include <optional>
#include <string>
#include <vector>

#include "engine/json_cbor.hpp"
#include "engine/json_record.hpp"
#include "engine/math.hpp"
#include "engine/mesh.hpp"
#include "engine/node.hpp"
#include "engine/routine.hpp"

namespace eng {
class CanvasGroup;
class World;
}  // namespace eng

class Utils {
 public:
  // Double-precision vector for recorded solutions.
  struct Vector3d {
    double x = 0, y = 0, z = 0;
    Vector3d() = default;
    Vector3d(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
    explicit Vector3d(const eng::Vec3& v) : x(v.x), y(v.y), z(v.z) {}
    eng::Vec3 V3f() const {
      return eng::Vec3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
    }
    bool operator==(const Vector3d& o) const { return x == o.x && y == o.y && z == o.z; }
    template <class V>
    void fields(V& v) {
      v("x", x);
      v("y", y);
      v("z", z);
    }
  };

  struct Quaterniond {
    double x = 0, y = 0, z = 0, w = 0;
    Quaterniond() = default;
    explicit Quaterniond(const eng::Quat& q) : x(q.x), y(q.y), z(q.z), w(q.w) {}
    // Narrowed as stored, not renormalised.
    eng::Quat Qf() const {
      return eng::Quat(static_cast<float>(w), static_cast<float>(x), static_cast<float>(y),
                       static_cast<float>(z));
    }
    bool operator==(const Quaterniond& o) const {
      return x == o.x && y == o.y && z == o.z && w == o.w;
    }
    template <class V>
    void fields(V& v) {
      v("x", x);
      v("y", y);
      v("z", z);
      v("w", w);
    }
  };

  // --- rounding and numbers ---
  // Round to `digits` decimals (0..15, else std::out_of_range), ties to even; values of
  // magnitude 1e16 or more are returned unchanged.
  static float Truncate(float value, int digits);
  static double Truncated(double value, int digits);
  static Vector3d& Truncated(Vector3d& value, int digits);
  static Quaterniond& Truncated(Quaterniond& value, int digits);
  // Digits after "." in the shortest text of f; std::invalid_argument when it has no ".".
  static int CountFloat(float f);
  // 1, -1, or 0 for zero and NaN.
  static float Sign(float v);
  static float getMaxElement(const eng::Vec3& v);
  static bool Approx(float a, float b, float allowedDifference);
  static bool Vec3Approx(const eng::Vec3& me, const eng::Vec3& other, float allowedDifference);

  // --- angles (degrees) ---
  static float NormAngle(float angle);   // 0..360; negative multiples of 360 give 360
  static float NormAngle2(float angle);  // above 180 loses 360
  static float ClampAngle(float angle, float min, float max);
  static float Clamp10(float c, float min, float max);
  static float Clamp4(float angle, float min, float max);
  static float Clamp3(float angle, float a, float min, float max);
  static float Clamp2(float c, float min, float max);
  static bool IsClamp(float c, float a, float min, float max);
  static eng::Quat EncodeQuaternion(int axis, float angle, const eng::Quat& q);
  static float DecodeQuaternion(int axis, const eng::Quat& q);

  // --- geometry (bounds as min/max; empty input keeps the +-10000 start values) ---
  static eng::Vec3 GetCenter(const eng::Node& t);  // std::invalid_argument without a mesh
  static eng::Bounds GetBounds(const eng::Node& t);
  static eng::Bounds GetAllBounds(const eng::Node& t);
  // Nodes of the colliders hit by 10-unit rays from c's position towards each vertex of its
  // mesh, in order of discovery, each once, c itself never.
  static std::vector<eng::Node*> CheckCol(eng::Node* c);

  // --- names ---
  // The "-" and digits of s read as one integer; 0 when there are none.
  // std::invalid_argument or std::out_of_range when they don't form a 32-bit integer.
  static int GetNums(const std::string& s);
  static std::string ClearNums(const std::string& s);  // without trailing digits

  // --- scene tree (depth first, pre-order, current first, inactive nodes included) ---
  static eng::Node* FindChild(eng::Node* current, const std::string& name);
  static eng::Node* FindChildCon(eng::Node* current, const std::string& name);
  static eng::Node* FindParentCon(eng::Node* current, const std::string& name);
  // The first node of that name that is seen now: inactive branches are skipped.
  static eng::Node* FindActiveChild(eng::Node* current, const std::string& name);
  // The node and everything under it on the named layer: an item built of parts goes into a
  // slot, where only the UI camera draws, or back into the level, as a whole.
  static void SetLayerAll(eng::Node* n, const std::string& layer);
  // t's name loses "(Clone)" and surrounding blanks; then every node of t's subtree gets p
  // appended.
  static void Instprefix(eng::Node* t, const std::string& p);

  // --- files: names are relative paths without extension; bad names throw
  // std::invalid_argument, write failures eng::FileError ---
  template <class T>
  static void SaveJSON(const T& what, const std::string& name) {
    SaveString(eng::toJsonText(what), name);
  }
  static void SaveString(const std::string& what, const std::string& name);
  // The text of data-folder name + ".json", or nothing when there is no such file (or the name
  // is refused). eng::FileError when it exists but cannot be read, is not a regular file or is
  // larger than kMaxSavedBytes.
  static std::optional<std::string> LoadString(const std::string& name);
  // A level's snapshot is tens of kB (Level 0: 20 kB).
  static constexpr size_t kMaxSavedBytes = size_t(32) << 20;
  // Deletes the data-folder file of name; false when there was none.
  static bool DeleteSaved(const std::string& name);

  // Authoring tools write below eng::authoringDir().
  template <class T>
  static void SaveJSONRes(const T& what, const std::string& name) {
    SaveStringRes(eng::toJsonText(what), name);
  }
  static void SaveStringRes(const std::string& what, const std::string& name);
  static void SaveBinaryRes(const std::vector<uint8_t>& what, const std::string& name);
  // Records as CBOR bytes in name + ".bytes".
  template <class T>
  static void SaveBFRes(const T& what, const std::string& name) {
    std::vector<uint8_t> bytes = eng::RecordJson::to_cbor(eng::toJson(what));
    SaveBinaryRes(bytes, name + ".bytes");
  }
  // Nothing when there is no such file; eng::RecordError naming the file when it is not one.
  template <class T>
  static std::optional<T> LoadBFRes(const std::string& name) {
    const std::string file = name + ".bytes";
    auto bytes = LoadBytesRes(file);
    if (!bytes) return std::nullopt;
    eng::RecordJson j = eng::parseCbor(*bytes, file);
    try {
      return eng::fromJson<T>(j);
    } catch (const eng::RecordError& e) {
      throw eng::RecordError("", file + ": " + e.what());
    }
  }
  // The packaged text resource; std::runtime_error (eng::ResourceError) when missing.
  static std::string LoadStringRes(const std::string& name);
  // Whether another process holds a lock on the file; eng::FileError for other failures.
  static bool IsFileLocked(const std::string& file);

  // --- screen ---
  // Fades the image on f from cfrom (its present colour when absent) to cto over tm seconds;
  // a fade to transparent black leaves f inactive.
  static eng::Routine FadeColor(eng::Node* f, std::optional<eng::Color> cfrom, eng::Color cto,
                                float tm);
  // Raises the group's alpha from 0 to 1 in tm / 2 seconds.
  static eng::Routine ShowFade(eng::CanvasGroup* ca, float tm);
  static bool IsPointerOverUIObject(eng::World& w);
  static bool FXon;
  static void setFXAA2();
  static void setFXAA(eng::World& w);
  static int m_frameCounter;
  static float m_timeCounter;
  static float m_lastFramerate;
  static float m_refreshTime;
  static void calcFPS(const eng::World& w);
  static void ResetState();
  static float blendColorBurn(float bas, float blend);
  static eng::Color blendColorBurn(const eng::Color& bas, const eng::Color& blend);
  static eng::Color blendColorBurn(const eng::Color& bas, const eng::Color& blend, float opacity);
  // Authoring: a 512 x 512 PNG of the main camera's view (anti-aliased), written with
  // SaveBinaryRes under `name` ("Level0/preview.png"). Needs a rendering run; a headless one
  // logs that and ends. `written`, when given, is set once the file is on disk.
  static eng::Routine CreateThumbnail(std::string name, bool* written = nullptr);
  static constexpr int kThumbnailSize = 512;

 private:
  static std::optional<std::string> LoadBytesRes(const std::string& fileName);
};
