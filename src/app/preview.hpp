#pragma once
// The preview-picture command: lets a loaded level start, then writes the main camera's view
// as "<scene>/preview.png" into the authoring content folder.
#include <string>

namespace eng {
class World;
}

namespace app {

class Platform;

// A fresh, empty data folder for the run, removed afterwards: a preview never shows a player's
// saved progress.
class FreshDataDir {
 public:
  FreshDataDir();
  ~FreshDataDir();
  FreshDataDir(const FreshDataDir&) = delete;
  FreshDataDir& operator=(const FreshDataDir&) = delete;

 private:
  std::string path_;
};

// Exit code: 0 when the picture was written; 1 when the level never became quiet or the
// picture could not be made (the reason is logged).
int makePreview(eng::World& w, Platform& platform, const std::string& scene);

}  // namespace app
