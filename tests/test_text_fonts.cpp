// The text's fonts: DejaVu Sans through fontconfig, and Debian's paths when fontconfig has none.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "desktop/text_renderer.h"

namespace {

namespace fs = std::filesystem;

TEST(TextFonts, FontconfigFindsDejaVuSansRegularAndBold) {
    for (const auto& [bold, file] :
         {std::pair{false, "DejaVuSans.ttf"}, std::pair{true, "DejaVuSans-Bold.ttf"}}) {
        const desktop::FontFile found = desktop::findTextFont(bold);
        EXPECT_EQ(fs::path(found.path).filename(), file) << found.path;
        EXPECT_TRUE(fs::is_regular_file(found.path)) << found.path;
        EXPECT_EQ(found.index, 0);
        // textFontFile must settle on the same file as the direct lookup while fontconfig has the
        // font.
        EXPECT_EQ(desktop::textFontFile(bold).path, found.path);
    }
}

TEST(TextFonts, WithoutFontconfigsFontsTheFixedPathsServe) {
    const fs::path dir = fs::temp_directory_path() / "tolvek_text_fonts";
    // The configuration points the cache into this folder too, so removing the folder at the end
    // clears both.
    fs::create_directories(dir);
    // A configuration that knows no font folder, so fontconfig matches nothing.
    std::ofstream(dir / "fonts.conf") << "<?xml version=\"1.0\"?>\n<fontconfig><cachedir>"
                                      << (dir / "cache").string() << "</cachedir></fontconfig>\n";
    const char* saved = std::getenv("FONTCONFIG_FILE");
    // The text is copied because setenv may invalidate the pointer from getenv. `saved` is still
    // tested for null later, to tell an unset variable from an empty one.
    const std::string keep = saved ? saved : "";
    ::setenv("FONTCONFIG_FILE", (dir / "fonts.conf").c_str(), 1);
    // Both lookups must run while the variable points at the bare configuration; the results are
    // kept and checked after the environment is restored.
    const desktop::FontFile regular = desktop::findTextFont(false);
    const desktop::FontFile bold = desktop::findTextFont(true);
    if (saved)
        ::setenv("FONTCONFIG_FILE", keep.c_str(), 1);
    else
        ::unsetenv("FONTCONFIG_FILE");
    fs::remove_all(dir);
    EXPECT_EQ(regular.path, desktop::kRegularFontPath);
    EXPECT_EQ(bold.path, desktop::kBoldFontPath);
}

}  // namespace
