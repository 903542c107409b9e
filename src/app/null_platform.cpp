/*
 * Lets the frame loop run without window, input or picture: frames are dropped, a screenshot fails
 * with a message, and each call reports 1/60 second whatever the real clock says.
 */
#include "app/platform.hpp"
#include "engine/world.hpp"

namespace app {
namespace {
class NullPlatform : public Platform {
 public:
  bool init(eng::World&, std::string&) override { return true; }
  bool pumpEvents(eng::World&) override { return true; }
  void present(eng::World&) override {}
  bool screenshot(const std::string&, std::string& error) override {
    error = "--screenshot needs rendering: use --offscreen instead of --headless";
    return false;
  }
  double frameSeconds() override { return 1.0 / 60.0; }
};
}  // namespace

std::unique_ptr<Platform> makeNullPlatform() { return std::make_unique<NullPlatform>(); }

}  // namespace app
