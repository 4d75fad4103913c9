// Recording fakes of the services core reaches the user through, and a temporary KELDAN.INI.
#pragma once

#include "document/ToolWindows.h"
#include "platform/Profile.h"
#include "platform/Services.h"

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

// Recording fakes for the message boxes, dialogs and main frame reached through AfxServices(),
// with a temporary profile path and scratch directories. A test queues answers in FakeUI or sets
// fields in FakeFrame, runs the code, then reads what was recorded; an empty queue falls back to a
// fixed answer. ScopedServices and ScopedProfile change state shared by the whole process and put
// it back in their destructors. The fakes are installed by pointer, so they must outlive the
// ScopedServices that holds them.
struct RecordedMessage {
    std::string text;
    unsigned type;
    std::string caption;
};

class FakeUI : public IUserInterface {
public:
    int MessageBox(const std::string& text, unsigned type, const std::string& caption) override {
        messages.push_back({text, type, caption});
        // A queued answer is returned unchecked, even if the box has no such button.
        if (!answers.empty()) {
            int a = answers.front();
            answers.pop_front();
            return a;
        }
        // The mask drops icon and default-button bits, so MB_YESNO with a question icon still
        // gives IDYES. Other button sets give IDOK, so a test that wants No or Cancel must queue
        // it.
        return (type & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK;
    }
    void BeginWaitCursor() override { ++waitDepth, ++waitCount; }
    void EndWaitCursor() override { --waitDepth; }
    bool RunFileDialog(CFileDialogSpec& spec) override {
        // Copied before the choice is written into spec, so the record keeps what the caller asked
        // for.
        fileDialogs.push_back(spec);
        if (fileChoices.empty())
            return false;
        auto choice = fileChoices.front();
        fileChoices.pop_front();
        // A queued cancel is used up like any other choice but leaves spec untouched.
        if (choice.first.empty())
            return false;
        spec.strFileName = choice.first;
        spec.nFilterIndex = choice.second;
        return true;
    }
    int RunNextFileDialog() override {
        ++nextFileDialogs;
        if (nextFileChoices.empty())
            return IDCANCEL;
        int c = nextFileChoices.front();
        nextFileChoices.pop_front();
        return c;
    }

    int RunBandDialog(int nBands, int nCurrent) override {
        bandDialogs.push_back({nBands, nCurrent});
        if (bandChoices.empty())
            return 0;
        int c = bandChoices.front();
        bandChoices.pop_front();
        return c;
    }

    int RunArrayDialog(const std::vector<std::string>& images, int nCurrent) override {
        arrayDialogs.push_back({images, nCurrent});
        if (arrayChoices.empty())
            return 0;
        int c = arrayChoices.front();
        arrayChoices.pop_front();
        return c;
    }

    std::vector<RecordedMessage> messages;
    std::deque<int> answers;                             // message box answers, in order
    std::vector<CFileDialogSpec> fileDialogs;            // what each file dialog was asked to show
    std::deque<std::pair<std::string, int>> fileChoices; // path ("" = cancel) and filter index
    std::deque<int> nextFileChoices;
    std::vector<std::pair<int, int>> bandDialogs; // bands and current band of each Band dialog
    std::deque<int> bandChoices;                  // band chosen (0 = cancel)
    std::vector<std::pair<std::vector<std::string>, int>>
        arrayDialogs;             // texts and current of each Array dialog
    std::deque<int> arrayChoices; // image chosen (0 = cancel)
    int nextFileDialogs = 0;
    // Back at 0 once each begin has had its end, while waitCount keeps the total of begins.
    int waitDepth = 0;
    int waitCount = 0;
};

class FakeFrame : public IMainFrame, public IToolWindows {
public:
    void SetStatusText(const std::string& text) override { statusTexts.push_back(text); }
    bool GetAutoBright() const override { return autoBright; }
    int GetZoomMode() const override { return zoomMode; }
    void StopScan() override { ++stopScanCalls; }
    bool HasActiveDocument() const override { return activeDocument; }
    IBCDialog* GetBCDialog() override { return bcDialog; }
    IInfoWindow* GetInfoWindow() override { return infoWindow; }
    void PostRealizeToActiveView() override { ++realizePosts; }

    // Empty both when no text was set and when the last one set was empty.
    std::string LastStatus() const { return statusTexts.empty() ? std::string() : statusTexts.back(); }

    std::vector<std::string> statusTexts;
    bool autoBright = false;
    int zoomMode = 0;
    int stopScanCalls = 0;
    bool activeDocument = false;
    IBCDialog* bcDialog = nullptr;
    IInfoWindow* infoWindow = nullptr;
    int realizePosts = 0;
};

// Installs the fakes for the life of the object and restores what was there before.
class ScopedServices {
public:
    ScopedServices(IUserInterface* ui, IMainFrame* frame, IApplication* app = nullptr)
        : m_saved(AfxServices()) {
        // Replaces all three pointers: with app left out, the application is null until the
        // destructor runs.
        AfxServices() = CServices{ui, frame, app};
    }
    // Nested objects must end in reverse order, or an older set of services is left installed.
    ~ScopedServices() { AfxServices() = m_saved; }

private:
    CServices m_saved;
};

// A fresh KELDAN.INI in a temporary directory, set through KELDAN_INI.
class ScopedProfile {
public:
    ScopedProfile() {
        // mkdtemp writes the generated name over the X characters, so this must be a writable
        // array.
        char tmpl[] = "/tmp/keldan-ini-XXXXXX";
        m_dir = mkdtemp(tmpl);
        // Only the path is made here; the file does not exist yet.
        m_path = m_dir + "/KELDAN.INI";
        const char* old = std::getenv("KELDAN_INI");
        if (old) {
            m_hadOld = true;
            // Copied now because the setenv below may invalidate the pointer from getenv.
            m_old = old;
        }
        setenv("KELDAN_INI", m_path.c_str(), 1);
    }
    ~ScopedProfile() {
        if (m_hadOld)
            setenv("KELDAN_INI", m_old.c_str(), 1);
        else
            unsetenv("KELDAN_INI");
        std::error_code ec;
        // The error_code overload reports failure without throwing a filesystem error, which would
        // end the program if it escaped a destructor.
        std::filesystem::remove_all(m_dir, ec);
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_dir, m_path, m_old;
    // Tells a variable that was set but empty from one that was not set, which must be unset
    // again.
    bool m_hadOld = false;
};

// A temporary directory removed with the object.
class TempDir {
public:
    TempDir() {
        char tmpl[] = "/tmp/keldan-test-XXXXXX";
        m_path = mkdtemp(tmpl);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::string& Path() const { return m_path; }
    // Joins the text only; nothing is created on disk.
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};
