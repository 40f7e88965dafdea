#pragma once
// Who the application is to the system: the id its store page is addressed by. Set on the
// platform at start-up (AppServices::setPackageIdentifier); the engine knows no game's id.
namespace app {

inline constexpr const char* kPackageIdentifier = "com.velut.tolvek";

}  // namespace app
