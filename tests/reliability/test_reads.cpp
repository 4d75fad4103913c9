// No read that can block: a FIFO or a device where an image, its detached label or a palette is
// expected is refused at once, with the reason.
#include "ReliabilitySupport.h"
#include "support/FakeServices.h"

#include "display/PaletteFiles.h"
#include "display/PaletteStore.h"
#include "document/DocTemplates.h"
#include "document/KeldanDoc.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class NoBlockingRead : public ::testing::Test {
protected:
    NoBlockingRead() : services(&ui, &frame) {}
    ScopedProfile profile;
    FakeUI ui;
    FakeFrame frame;
    ScopedServices services;
    TempDir dir;

    // Opens the path as the viewer does, in a child process that must finish; the message it showed.
    std::string OpenMessage(const std::string& path) {
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        const bool finished = FinishesWithin(std::chrono::seconds(5), [&] {
            auto doc = CreateDocument(FindTemplateForPath(path).docClass);
            const bool opened = doc->OnOpenDocument(path);
            const std::string text = ui.messages.empty() ? "" : ui.messages.back().text;
            return !opened && write(fds[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        });
        close(fds[1]);
        std::string text;
        char buf[512];
        for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
            text.append(buf, static_cast<size_t>(n));
        close(fds[0]);
        return finished ? text : "(hung or opened)";
    }
};

TEST_F(NoBlockingRead, AFifoAsTheImageIsRefused) {
    ASSERT_EQ(mkfifo((dir / "X.IMG").c_str(), 0644), 0);
    EXPECT_EQ(OpenMessage(dir / "X.IMG"),
              "Failed to open document.\n" + (dir / "X.IMG") + ": Not a regular file (a FIFO)");
    EXPECT_EQ(OpenMessage("/dev/zero"), "Failed to open document.\n/dev/zero: Not a regular file (a device)");
}

TEST_F(NoBlockingRead, AFifoAsTheDetachedLabelCountsAsNoLabel) {
    Spit(dir / "X.IMG", std::string(64, '\0')); // no attached label
    ASSERT_EQ(mkfifo((dir / "X.LBL").c_str(), 0644), 0);
    EXPECT_EQ(OpenMessage(dir / "X.IMG"), "Can't open " + (dir / "X.IMG") + "\nUnsupported file format");
}

TEST_F(NoBlockingRead, AFifoAsThePaletteIsRefused) {
    ASSERT_EQ(mkfifo((dir / "P.PAL").c_str(), 0644), 0);
    EXPECT_TRUE(FinishesWithin(std::chrono::seconds(5), [&] {
        CPaletteStore store;
        std::string path = dir / "P.PAL";
        return LoadPaletteFromPath(store, path, 256) == nullptr && ui.messages.size() == 1 &&
               ui.messages[0].text == "Can't open " + (dir / "P.PAL") + " Not a regular file (a FIFO)";
    }));
}

} // namespace
