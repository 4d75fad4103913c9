// One file under two names is the same file; anything else is not, and nothing throws.
#include "files/FileHelpers.h"
#include "support/FakeServices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

TEST(IsSameFile, NamesOfOneFileAgreeAndNothingElseDoes) {
    TempDir dir;
    std::ofstream(dir / "A.IMG") << "a";
    std::ofstream(dir / "B.IMG") << "a"; // equal bytes, another file
    fs::create_symlink(dir / "A.IMG", dir / "link.IMG");
    fs::create_hard_link(dir / "A.IMG", dir / "hard.IMG");
    fs::create_directory(dir / "sub");
    struct {
        std::string a, b;
        bool bSame;
    } cases[] = {
        {dir / "A.IMG", dir / "A.IMG", true},
        {dir / "A.IMG", dir.Path() + "/./sub/../A.IMG", true},
        {dir / "A.IMG", dir / "link.IMG", true},
        {dir / "hard.IMG", dir / "A.IMG", true},
        {dir / "A.IMG", dir / "B.IMG", false},
        {dir / "A.IMG", dir / "a.img", false},     // letter case is kept: another (missing) name
        {dir / "new.BMP", dir / "new.BMP", false}, // a file yet to be written is nobody's source
        {dir / "A.IMG", "", false},
        {"", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSameFile(c.a, c.b), c.bSame) << c.a << " / " << c.b;
}

} // namespace
