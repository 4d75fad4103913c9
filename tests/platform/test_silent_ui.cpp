// The user interface with nobody in front of it: what it answers, what it keeps, what it tells.
#include "platform/SilentUserInterface.h"

#include <gtest/gtest.h>

namespace {

// Drives CSilentUserInterface through message boxes, file dialogs and reports with no user
// present. The first test checks the answers returned to callers, the second what is stored in
// m_messages and what reaches stderr. Storage and printing are separate: the program name given to
// the constructor decides the printing, while messages are kept either way.
TEST(SilentUserInterface, AnswersWhatChangesNothingAndCancelsEveryDialog) {
    CSilentUserInterface ui;
    // MB_ICONSTOP alone leaves the button bits zero, which is MB_OK, hence IDOK.
    const struct {
        unsigned type;
        int answer;
    } cases[] = {
        {MB_OK | MB_ICONEXCLAMATION, IDOK},
        {MB_YESNO | MB_ICONEXCLAMATION, IDNO},
        {MB_OKCANCEL | MB_ICONQUESTION, IDCANCEL},
        {MB_ICONSTOP, IDOK},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui.MessageBox("?", c.type, "KELDAN"), c.answer) << c.type;
    CFileDialogSpec spec;
    spec.strFileName = "kept";
    EXPECT_FALSE(ui.RunFileDialog(spec));
    EXPECT_EQ(spec.strFileName, "kept");
    EXPECT_EQ(ui.RunNextFileDialog(), IDCANCEL);
}

TEST(SilentUserInterface, KeepsEachMessageWholeAndTellsItAsOneLine) {
    CSilentUserInterface ui("keldan-cli");
    testing::internal::CaptureStderr();
    // Each line break turns into one space on stderr, so the trailing \r leaves a space before the
    // newline, while the stored text keeps both.
    ui.MessageBox("Cannot open\nX.IMG\r", MB_OK | MB_ICONSTOP, "");
    ui.Report("cannot write out.png.");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "keldan-cli: Cannot open X.IMG \nkeldan-cli: cannot write out.png.\n");
    ASSERT_EQ(ui.m_messages.size(), 2u);
    EXPECT_EQ(ui.m_messages[0].text, "Cannot open\nX.IMG\r");
    EXPECT_EQ(ui.m_messages[0].type, MB_OK | MB_ICONSTOP);
    EXPECT_EQ(ui.m_messages[1].text, "cannot write out.png.");

    CSilentUserInterface quiet;
    testing::internal::CaptureStderr();
    quiet.MessageBox("unheard", MB_OK, "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(quiet.m_messages.size(), 1u);
}

} // namespace
