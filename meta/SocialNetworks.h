#pragma once
// Sharing a text through the device's share sheet. The sheet belongs to the device: a platform
// that has one installs a SharePlugin, as the Android class "com.myplugin.test.ShareClass" hands
// out its "instance". The desktop has none, so there a share is only logged. The menu's share
// control does not share (MainGameController::share does nothing): nothing calls ShareURL yet.
#include <memory>
#include <string>

#include "engine/engine.h"

namespace com::velut::tolvek {

class SharePlugin {
  public:
    virtual ~SharePlugin() = default;
    // Hands the text to the share sheet.
    virtual void ShareOnClick(const std::string& text) = 0;
};

// The plugin class of the device, by the name the share code asks for.
class ShareClass {
  public:
    static constexpr const char* kName = "com.myplugin.test.ShareClass";
    // The device's plugin; null where the platform installed none.
    static SharePlugin* instance();
    // Installs (or with null removes) the platform's plugin.
    static void install(std::unique_ptr<SharePlugin> plugin);
};

class SocialNetworks : public engine::Component {
  public:
    // Shares `title` and `url` as one text, a line apart. Without a plugin it logs once that
    // this device cannot share, and does nothing.
    void ShareURL(const std::string& title, const std::string& url);
};

}  // namespace com::velut::tolvek
