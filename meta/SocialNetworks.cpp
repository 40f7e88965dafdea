/*
 * Keeps one share plugin for the whole program in a function-local static. Installing destroys the
 * previous plugin, so a pointer from instance must not be kept across an install.
 */
#include "meta/SocialNetworks.h"

#include "engine/log.h"

namespace com::velut::tolvek {

namespace {

std::unique_ptr<SharePlugin>& installedPlugin() {
    static std::unique_ptr<SharePlugin> plugin;
    return plugin;
}

}  // namespace

SharePlugin* ShareClass::instance() {
    return installedPlugin().get();
}

void ShareClass::install(std::unique_ptr<SharePlugin> plugin) {
    installedPlugin() = std::move(plugin);
}

void SocialNetworks::ShareURL(const std::string& title, const std::string& url) {
    SharePlugin* plugin = ShareClass::instance();
    if (!plugin) {
        // Static, so the message is logged once per program run, not once per component.
        static bool told = false;
        if (!told) engine::logInfo("sharing is not available on this device");
        told = true;
        return;
    }
    plugin->ShareOnClick(title + "\n" + url);
}

}  // namespace com::velut::tolvek
