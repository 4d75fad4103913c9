/*
 * Drives the Brightness/Contrast window through its own controls and checks that the state, the
 * fields, the sliders, the graph and the applied table agree. Input enters at one control, the
 * dialog's state takes it, the other views follow, and applyTransfer announces a table, which the
 * fixture counts and keeps. The window has to be built, shown and painted before a handle or thumb
 * can be pressed, which is what Make does. Messages and the main frame are fakes. The profile
 * outlives a dialog within a test, so a second Make stands for the next start of the program.
 */
#include "BCTestSupport.h"
#include "brightness/TestDoc.h"
#include "brightness/ui/BCDialog.h"
#include "brightness/ui/ExpandButton.h"
#include "brightness/ui/LumGraph.h"
#include "brightness/ui/OptionsDlg.h"
#include "brightness/ui/Slider.h"
#include "platform/Profile.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/HelpWindow.h"
#include "support/FakeServices.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QThread>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Auto takes the first number of each pair as an end of the line: 10 for the low end, 200 for the
// high one. The order matters, because CollapsingAndExpandingKeepTheAutoLine replaces entry 6, the
// minimum, by its index.
const std::vector<const char*> kStretchLabel = {"RECORD_BYTES = 1",
                                                "^IMAGE = 1",
                                                "LINES = 1",
                                                "LINE_SAMPLES = 1",
                                                "SAMPLE_BITS = 8",
                                                "STRETCHED_FLAG = FALSE",
                                                "STRETCH_MINIMUM = (10,12)",
                                                "STRETCH_MAXIMUM = (200,210)"};

// Holds one dialog at a time with the fakes it talks to. The counts and tables run on through a
// test even when Make replaces the dialog, so tests that apply more than once often compare with a
// count taken beforehand.
class BCDialogTest : public ::testing::Test {
protected:
    BCDialogTest() : services(&ui, &frame) {}

    // Builds the dialog and brings it to the state a user would find it in. The signal is
    // connected before the window is shown, so that a table applied by showing or painting it
    // would be counted too. Called again, it builds the new dialog first and then deletes the old
    // one, so pointers to the old controls must be fetched anew.
    void Make(QWidget* parent = nullptr) {
        dlg = std::make_unique<CBCDialog>(parent);
        QObject::connect(dlg.get(), &CBCDialog::applyTransfer, [this] {
            ++applies;
            applied.push_back(dlg->GetTransferTable());
        });
        ShowExposed(dlg.get());
        PaintAll();
        // Made last, so that its log starts empty after the first paints, and what it holds comes
        // from the test's own steps.
        counter = std::make_unique<NotifyCounter>(dlg.get());
    }
    // A control's own paint places its handles or thumb, so each is painted before it is pressed.
    void PaintAll() {
        Slider(IDC_BRIGHTSLIDER)->repaint();
        Slider(IDC_CONTRASTSLIDER)->repaint();
        Graph()->repaint();
    }

    // The casts give null when the control is of another class, so an id must be asked for through
    // the helper that fits it.
    QLineEdit* Field(unsigned id) { return qobject_cast<QLineEdit*>(dlg->GetDlgItem(id)); }
    QAbstractButton* Button(unsigned id) { return qobject_cast<QAbstractButton*>(dlg->GetDlgItem(id)); }
    CLumGraph* Graph() { return dlg->GetGraph(); }
    CSlider* Slider(unsigned id) { return dlg->GetSlider(id); }
    QCheckBox* Negative() { return qobject_cast<QCheckBox*>(dlg->GetDlgItem(IDC_NEGATIVE)); }

    // Keystrokes into a field, replacing its text when bReplace is set; Enter finishes the field
    // unless bFinish is cleared.
    void Type(unsigned id, const QString& text, bool bReplace = true, bool bFinish = true) {
        // The field needs the focus first, since finishing by Tab or by a focus change is only
        // seen on a field that had it. Selecting everything makes the first key replace the old
        // text.
        QLineEdit* e = Field(id);
        e->setFocus();
        if (bReplace)
            e->selectAll();
        else
            e->end(false);
        // Sends one key at a time, so the dialog sees each half-typed text: "1", "15" and then
        // "150".
        QTest::keyClicks(e, text);
        if (bFinish)
            QTest::keyClick(e, Qt::Key_Return);
    }

    // The state is the given one (within tol), and every view shows it: the fields as whole
    // numbers, the sliders and the graph up to the rounding of their pixels.
    void ExpectInStep(float brightness, float contrast, bool negative, float tol = 1e-4f) {
        // The state is held to the arguments, but the views are held to the state. A test that
        // passes a wide tol therefore still requires the views to agree with the state. Fields
        // round half up, so a state of 58.7 has to read 59. Sliders and graph may be off by one,
        // because their values come from whole pixels.
        const CBCState& s = dlg->GetState();
        const float b = s.GetBrightness(), c = s.GetContrast();
        EXPECT_NEAR(b, brightness, tol);
        EXPECT_NEAR(c, contrast, tol);
        EXPECT_EQ(s.GetNegative(), negative);
        EXPECT_EQ(Field(IDC_BRIGHTNESS)->text(), QString::number(static_cast<int>(b + 0.5f)));
        EXPECT_EQ(Field(IDC_CONTRAST)->text(), QString::number(static_cast<int>(c + 0.5f)));
        EXPECT_NEAR(Slider(IDC_BRIGHTSLIDER)->GetLevel(), b, 1.0f);
        EXPECT_NEAR(Slider(IDC_CONTRASTSLIDER)->GetLevel(), c, 1.0f);
        EXPECT_NEAR(Graph()->GetBrightness(), b, 1.0f);
        EXPECT_NEAR(Graph()->GetContrast(), c, 1.0f);
        EXPECT_EQ(Graph()->GetLine().GetNegative(), negative);
        EXPECT_EQ(Negative()->isChecked(), negative);
    }

    // Everything but the field being typed in still shows this brightness.
    void ExpectFieldsUntouchedBy(float brightness) {
        // Neither field is read here, as one of them holds the unfinished text. The slider must
        // match exactly, since nothing may have moved it, while the graph is allowed its pixel
        // rounding.
        EXPECT_FLOAT_EQ(dlg->GetState().GetBrightness(), brightness);
        EXPECT_EQ(Slider(IDC_BRIGHTSLIDER)->GetLevel(), brightness);
        EXPECT_NEAR(Graph()->GetBrightness(), brightness, 1.0f);
    }
    static void activateWindow(QWidget* w) {
        // Key and focus handling need an active window. Setting it through QApplication does not
        // depend on a window manager granting the request, and the events are processed at once so
        // that the focus is settled on return.
        w->activateWindow();
        QApplication::setActiveWindow(w);
        QCoreApplication::processEvents();
    }

    // A chart point of the graph in the graph's pixels.
    QPoint GraphPixel(int x, int y) {
        // Chart coordinates run from 0 to 255 with y growing downwards, so (0,255) is the low
        // handle's place on a fresh line and (255,0) the high one's. The chart starts 5 logical
        // units in: (0,255) becomes (5,260) before it is mapped to pixels. The mapping rounds,
        // hence the tolerance of 1 where tests read a dragged handle back.
        CPoint p = Graph()->Mapping().LPtoDP(CPoint{x + 5, y + 5});
        return {p.x, p.y};
    }
    // Reads the thumb's current place, so asking again after a drag gives the new position and not
    // the one first pressed.
    QPoint ThumbOf(unsigned id) {
        CPoint p = Slider(id)->GetSliderLevel().GetThumb();
        return {p.x, p.y};
    }

    // The order of these members matters. The fakes come before services, which is given their
    // addresses, and destruction runs backwards: the counter goes first, then the dialog, and only
    // then the services and the profile it works with.
    ScopedProfile profile;
    FakeUI ui;
    FakeFrame frame;
    ScopedServices services;
    std::unique_ptr<CBCDialog> dlg;
    std::unique_ptr<NotifyCounter> counter;
    int applies = 0;
    // One table for each apply, in order, copied when the signal arrives. Its size equals applies,
    // and back() is the table applied last.
    std::vector<TransferTable> applied;
};

} // namespace

// Builds the dialog without Make, because it has to be seen before it is shown.
TEST_F(BCDialogTest, ControlsSitAtTheirTemplatePositions) {
    dlg = std::make_unique<CBCDialog>(nullptr);
    EXPECT_FALSE(dlg->isVisible()); // created hidden
    EXPECT_EQ(dlg->windowTitle(), "Brightness/Contrast");
    // Positions are given in dialog units and turned into pixels by the dialog's own font, so the
    // expected geometry follows the font in use. The width of 176 is the graph's right edge, 46 +
    // 130.
    const CDialogUnits du(dlg->font());
    // The template's 137 units and, below the graph, the strip of the ends typed as values.
    EXPECT_EQ(dlg->size(), du.Size(176, 157));
    // A null text means that only the place is checked. The expand button's text is the name of
    // its bitmap pair, EXPANDF while the window is full.
    struct Case {
        unsigned id;
        const char* text;
        int x, y, cx, cy;
    } cases[] = {
        {IDC_BRIGHTNESS, "50", 1, 109, 15, 12},
        {IDC_CONTRAST, "50", 17, 109, 15, 12},
        {IDC_LUMGRAPH, nullptr, 46, 2, 130, 130},
        {IDC_BRIGHTSLIDER, nullptr, 2, 45, 15, 65},
        {IDC_CONTRASTSLIDER, nullptr, 14, 45, 15, 65},
        {IDC_RESET, "Reset", 0, 2, 23, 11},
        {ID_HELP, "Help", 26, 14, 18, 11},
        {IDC_HIDE, "Hide", 0, 14, 23, 11},
        {IDC_NEGATIVE, "Negative", 1, 123, 40, 10},
        {IDC_EXPAND, "EXPANDF", 31, 68, 8, 21},
        {IDC_OPTIONS, "Options", 0, 26, 36, 11},
        {IDC_AUTO, "Auto", 26, 2, 18, 11},
        {IDC_DN_LOW, nullptr, 60, 134, 34, 12},
        {IDC_DN_HIGH, nullptr, 113, 134, 34, 12},
        {IDC_ZSCALE, "zscale", 150, 134, 26, 12},
    };
    for (const auto& c : cases) {
        QWidget* w = dlg->GetDlgItem(c.id);
        ASSERT_NE(w, nullptr) << c.id;
        const QRect want = du.Rect(c.x, c.y, c.cx, c.cy);
        if (c.id == IDC_NEGATIVE) {
            // The check box may grow to fit its text, up to the graph.
            EXPECT_EQ(w->pos(), want.topLeft());
            EXPECT_EQ(w->height(), want.height());
            EXPECT_GE(w->width(), want.width());
            EXPECT_LE(w->geometry().right(), dlg->GetGraph()->x());
        } else {
            EXPECT_EQ(w->geometry(), want) << c.id;
        }
        if (c.text) {
            // Read as a Qt property, so that line edits, push buttons and the check box go through
            // the same line although they share no class with a text method.
            QString text = w->property("text").toString();
            EXPECT_EQ(text, c.text) << c.id;
        }
    }
    // The captions are looked up by their text among the dialog's labels, without an id.
    QStringList labels;
    for (QLabel* l : dlg->findChildren<QLabel*>())
        labels << l->text();
    EXPECT_TRUE(labels.contains("Brt.") && labels.contains("Cnt."));
    EXPECT_EQ(dlg->GetGraph()->objectName(), "lumgrph");
    EXPECT_EQ(dlg->GetSlider(IDC_BRIGHTSLIDER)->objectName(), "slider");
    dlg->ensurePolished(); // as showing it does: the dialog takes the dialog colours then
    EXPECT_EQ(dlg->palette().color(QPalette::Window), QColor(192, 192, 192));
    EXPECT_EQ(dlg->palette().color(QPalette::WindowText), QColor(Qt::black));
}

// Dialog units measured on the font's average character width are too narrow for the short
// captions; measured on the 52 letters they hold them.
TEST_F(BCDialogTest, ButtonCaptionsFitTheirButtons) {
    dlg = std::make_unique<CBCDialog>(nullptr);
    const QFontMetrics fm(dlg->font());
    const QList<QPushButton*> buttons = dlg->findChildren<QPushButton*>();
    // The five are Reset, Help, Hide, Options and Auto. The expand button is of another class and
    // does not count. Adding a push button to the dialog means raising this number.
    ASSERT_EQ(buttons.size(), 6); // the template's five and zscale
    for (QPushButton* b : buttons)
        EXPECT_LE(fm.horizontalAdvance(b->text()), b->width()) << b->text().toStdString();
}

// Follows a drag of the low handle step by step: the move changes the state and the views, and the
// table goes out only with the release.
TEST_F(BCDialogTest, DraggingTheGraphMovesFieldsAndSlidersAndAppliesAtRelease) {
    Make();
    Press(Graph(), GraphPixel(0, 255));
    Move(Graph(), GraphPixel(100, 255));
    // Paints now instead of waiting for the event loop, so that the change has been drawn and
    // reported before it is counted.
    Graph()->repaint();
    EXPECT_EQ(counter->Count(BCN_CHANGED), 1);
    EXPECT_EQ(applies, 0);
    const CPoint p0 = Graph()->GetLine().GetP0();
    EXPECT_NEAR(p0.x, 100, 1); // up to the pixel rounding
    EXPECT_EQ(p0.y, 255);
    // The graph's own values are passed as the expected ones: in a graph drag they are the source,
    // and the state must take them over within 1e-4, not merely to the pixel.
    ExpectInStep(Graph()->GetBrightness(), Graph()->GetContrast(), false);
    Release(Graph(), GraphPixel(100, 255));
    ASSERT_EQ(applies, 1);
    // The applied table has to be the curve on screen at every level. With the low end at p0.x,
    // that level maps to 0, and the untouched high end still maps 255 to 255.
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(applied[0][static_cast<size_t>(i)], Graph()->TransferValue(i)) << i;
    EXPECT_EQ(applied[0][static_cast<size_t>(p0.x)], 0);
    EXPECT_EQ(applied[0][255], 255);
}

// Moving the high end from 255 to about 128 doubles the slope, 255/128 being close to 2, which
// raises the contrast well above 50. Levels to the right of the end saturate, so 200 maps to 255.
TEST_F(BCDialogTest, DraggingTheHighHandleAlongTheTop) {
    Make();
    Press(Graph(), GraphPixel(255, 0));
    Move(Graph(), GraphPixel(128, 0));
    Release(Graph(), GraphPixel(128, 0));
    EXPECT_NEAR(Graph()->GetLine().GetP1().x, 128, 1);
    EXPECT_EQ(Graph()->GetLine().GetP1().y, 0);
    EXPECT_GT(Graph()->GetContrast(), 60.0f);
    ExpectInStep(Graph()->GetBrightness(), Graph()->GetContrast(), false);
    EXPECT_EQ(applies, 1);
    EXPECT_EQ(applied[0][200], 255);
}

// Dragging above the track takes either slider to its limit of 100, but the dialog holds
// brightness at 99 and passes 99 on to the field and the graph. Only the dragged slider itself
// still reads 100. Contrast may reach 100, where both ends of the line share one x.
TEST_F(BCDialogTest, BrightnessSliderStopsAt99ContrastSliderReaches100) {
    Make();
    CSlider* bright = Slider(IDC_BRIGHTSLIDER);
    bright->repaint();
    Press(bright, ThumbOf(IDC_BRIGHTSLIDER));
    Move(bright, {ThumbOf(IDC_BRIGHTSLIDER).x(), -50});
    bright->repaint();
    EXPECT_EQ(bright->GetLevel(), 100.0f);
    EXPECT_FLOAT_EQ(dlg->GetState().GetBrightness(), 99.0f);
    EXPECT_EQ(Field(IDC_BRIGHTNESS)->text(), "99");
    EXPECT_EQ(Graph()->GetBrightness(), 99.0f);
    Release(bright, {0, -50});
    EXPECT_EQ(applies, 1);

    CSlider* contrast = Slider(IDC_CONTRASTSLIDER);
    contrast->repaint();
    Press(contrast, ThumbOf(IDC_CONTRASTSLIDER));
    Move(contrast, {ThumbOf(IDC_CONTRASTSLIDER).x(), -50});
    Release(contrast, {0, -50});
    EXPECT_FLOAT_EQ(dlg->GetState().GetContrast(), 100.0f);
    EXPECT_EQ(Field(IDC_CONTRAST)->text(), "100");
    EXPECT_EQ(applies, 2);
    EXPECT_EQ(Graph()->GetLine().GetP0().x, Graph()->GetLine().GetP1().x); // vertical line
}

// The thumb is moved to a quarter of the track below its top, which stands for 100 - 25 = 75; the
// 1.5 allows for whole pixels. The release is sent at (0,0), away from there, and must not change
// the level: the last move decides.
TEST_F(BCDialogTest, SliderDragToTheMiddleOfTheTrack) {
    Make();
    CSlider* contrast = Slider(IDC_CONTRASTSLIDER);
    contrast->repaint();
    const int top = contrast->GetSliderLevel().GetTopLimit(),
              bottom = contrast->GetSliderLevel().GetBottomLimit();
    Press(contrast, ThumbOf(IDC_CONTRASTSLIDER));
    Move(contrast, {ThumbOf(IDC_CONTRASTSLIDER).x(), top + (bottom - top) / 4});
    Release(contrast, {0, 0});
    EXPECT_NEAR(dlg->GetState().GetContrast(), 75.0f, 1.5f);
    ExpectInStep(50.0f, dlg->GetState().GetContrast(), false);
}

// Typed text is a draft until Enter, Tab or a loss of focus finishes it. A refused text gives one
// message and keeps the focus, and nothing is applied. Through the test applies goes from 0 to 1
// with "15" and to 2 with "70", while the messages end at two, one for "150" and one for "abc".
TEST_F(BCDialogTest, TypedValueIsTakenWhenEditingFinishes) {
    Make();
    activateWindow(dlg.get());
    // While typed, "1", "15" and "150" are shown nowhere and applied nowhere.
    Type(IDC_BRIGHTNESS, "150", true, false);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(applies, 0);
    ExpectFieldsUntouchedBy(50.0f);
    QTest::keyClick(Field(IDC_BRIGHTNESS), Qt::Key_Return);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Please enter an integer between 0 and 100.");
    EXPECT_EQ(applies, 0);
    EXPECT_FLOAT_EQ(dlg->GetState().GetBrightness(), 50.0f);
    EXPECT_TRUE(Field(IDC_BRIGHTNESS)->hasFocus());
    EXPECT_EQ(Field(IDC_BRIGHTNESS)->selectedText(), "150"); // ready to be typed over

    // The field may be emptied to type a new value; Tab finishes it.
    QTest::keyClick(Field(IDC_BRIGHTNESS), Qt::Key_Backspace);
    // Backspace emptied the field in one stroke because the refused text had been left selected.
    // An empty field gives no message as long as it is still being edited.
    EXPECT_EQ(Field(IDC_BRIGHTNESS)->text(), "");
    EXPECT_EQ(ui.messages.size(), 1u);
    QTest::keyClicks(Field(IDC_BRIGHTNESS), "15");
    EXPECT_EQ(applies, 0);
    QTest::keyClick(Field(IDC_BRIGHTNESS), Qt::Key_Tab);
    EXPECT_EQ(applies, 1);
    ExpectInStep(15.0f, 50.0f, false);
    EXPECT_FALSE(Field(IDC_BRIGHTNESS)->hasFocus());

    // Letters give one message when the field is finished, and stay in the field.
    Type(IDC_CONTRAST, "abc", true, false);
    EXPECT_EQ(ui.messages.size(), 1u);
    Field(IDC_BRIGHTNESS)->setFocus(Qt::MouseFocusReason); // the focus leaves the field
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].text, "Please enter an integer.");
    EXPECT_EQ(Field(IDC_CONTRAST)->text(), "abc");
    EXPECT_TRUE(Field(IDC_CONTRAST)->hasFocus());
    EXPECT_EQ(applies, 1);

    // The focus leaving a field that holds a valid value takes it.
    Type(IDC_CONTRAST, "70", true, false);
    Field(IDC_BRIGHTNESS)->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(applies, 2);
    ExpectInStep(15.0f, 70.0f, false);
    // Leaving an unedited field takes nothing again.
    Field(IDC_CONTRAST)->setFocus(Qt::TabFocusReason);
    Field(IDC_BRIGHTNESS)->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(applies, 2);
    EXPECT_EQ(ui.messages.size(), 2u);
}

// Sliders and graph hold their values only as finely as their pixels. If painting wrote such a
// value back, the state would drift a little with each uncovering, so the state is checked within
// 1e-4 and the log must stay empty. Setting the document must not report a change either.
TEST_F(BCDialogTest, RepaintsChangeNothing) {
    Make();
    TestDoc doc;
    doc.SetDisplaySettings({30.0f, 70.0f, 0});
    dlg->SetDocument(&doc, true);
    dlg->repaint();
    // Uncovering the window again and again: the controls keep their values and report nothing.
    for (int i = 0; i < 3; ++i)
        dlg->repaint();
    EXPECT_TRUE(counter->log.empty());
    EXPECT_EQ(applies, 0);
    ExpectInStep(30.0f, 70.0f, false);
}

TEST_F(BCDialogTest, CollapsingAndExpandingKeepTheAutoLine) {
    // Auto puts the line's ends on the label's limits; the window collapsed and expanded again (the
    // graph repainted) still shows them, and the table applied is the one the graph shows.
    for (int low : {22, 23, 37, 101}) {
        // The label holds plain pointers, so this string has to live as long as the label made
        // from it; both are local to one round of the loop.
        const std::string minimum = "STRETCH_MINIMUM = (" + std::to_string(low) + ",12)";
        std::vector<const char*> label = kStretchLabel;
        label[6] = minimum.c_str();
        Make();
        TestDoc doc(label);
        dlg->SetDocument(&doc, true);
        Button(IDC_AUTO)->click();
        dlg->repaint();
        // Forgets what Auto reported, so that only the two clicks on the expand button are judged.
        counter->log.clear();
        QAbstractButton* expand = Button(IDC_EXPAND);
        expand->click();
        dlg->repaint();
        expand->click();
        dlg->repaint();
        QCoreApplication::processEvents();
        EXPECT_TRUE(counter->log.empty()) << low;
        // Compared exactly, unlike a dragged handle: the end came from the label's number, and a
        // repaint must not round it to the nearest pixel.
        EXPECT_EQ(Graph()->GetLine().GetP0(), (CPoint{low, 255})) << low;
        EXPECT_EQ(Graph()->GetLine().LowText(), "DN Low  = " + std::to_string(low));
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(applied.back()[static_cast<size_t>(i)], Graph()->TransferValue(i)) << low << " " << i;
        // The dialog goes before doc, which it was given and which ends with this round of the
        // loop.
        dlg.reset();
    }
}

TEST_F(BCDialogTest, NeighboursRedrawingDoNotRepaintAControl) {
    // The sliders overlap each other, the captions and the fields in the template; a control
    // painted along with a neighbour would be drawn over by it or draw over it.
    Make();
    // Paints everything and lets the queued redraws run before the filter is installed, so that
    // none of them is taken for one caused by a neighbour.
    dlg->repaint();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(); // the redraws asked for meanwhile are done
    // Notes which widget was painted, in order. Returning false lets the event go on, so the
    // widgets still paint as usual.
    struct PaintCounter : QObject {
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Paint)
                painted.push_back(o);
            return false;
        }
        std::vector<QObject*> painted;
    } paints;
    for (QWidget* w : {static_cast<QWidget*>(Graph()), static_cast<QWidget*>(Slider(IDC_BRIGHTSLIDER)),
                       static_cast<QWidget*>(Slider(IDC_CONTRASTSLIDER))})
        w->installEventFilter(&paints);
    for (unsigned id : {unsigned(IDC_BRIGHTNESS), unsigned(IDC_CONTRAST), unsigned(IDC_NEGATIVE)})
        dlg->GetDlgItem(id)->repaint();
    for (QLabel* l : dlg->findChildren<QLabel*>())
        l->repaint();
    EXPECT_TRUE(paints.painted.empty());
    // The sliders overlap by 3 units, as the left one spans 2 to 17 and the right one starts at
    // 14. Painting one must still not paint the other: exactly two paints, in the order asked for.
    Slider(IDC_CONTRASTSLIDER)->repaint();
    Slider(IDC_BRIGHTSLIDER)->repaint();
    ASSERT_EQ(paints.painted.size(), 2u);
    EXPECT_EQ(paints.painted[0], Slider(IDC_CONTRASTSLIDER));
    EXPECT_EQ(paints.painted[1], Slider(IDC_BRIGHTSLIDER));
}

// Settings belong to the document. Brightness 20 typed for a has to come back after b was shown,
// and b's 30, 70 and negative must be unharmed by a. The single bin set in a makes its histogram
// differ from b's.
TEST_F(BCDialogTest, SwitchingDocumentsBringsBackEachOnesSettings) {
    Make();
    TestDoc a, b;
    a.Bins()[20] = 5;
    b.SetDisplaySettings({30.0f, 70.0f, 1});
    dlg->SetDocument(&a, true);
    Type(IDC_BRIGHTNESS, "20");
    dlg->SetDocument(&b, false);
    ExpectInStep(30.0f, 70.0f, true);
    EXPECT_EQ(Graph()->GetLine().GetHistogram(), b.GetHistogram());
    const int appliedBefore = applies;
    dlg->SetDocument(&a, false);
    ExpectInStep(20.0f, 50.0f, false);
    EXPECT_EQ(Graph()->GetLine().GetHistogram(), a.GetHistogram());
    EXPECT_EQ(applies, appliedBefore); // switching applies nothing
    dlg->SetDocument(&b, false);
    ExpectInStep(30.0f, 70.0f, true);
    dlg->SetDocument(nullptr, false);
    // With no document the graph must let go of the histogram instead of keeping the last one.
    EXPECT_EQ(Graph()->GetLine().GetHistogram(), nullptr);
}

// Reset takes back the contrast and the negative together and applies the identity table, where
// each level maps to itself. Auto then puts the ends on the label's 10 and 200.
TEST_F(BCDialogTest, ResetNegativeAndAuto) {
    Make();
    TestDoc doc(kStretchLabel);
    dlg->SetDocument(&doc, true);
    Type(IDC_CONTRAST, "80");
    Negative()->click();
    EXPECT_TRUE(dlg->GetNegative());
    EXPECT_TRUE(Graph()->GetLine().GetNegative());
    ExpectInStep(50.0f, 80.0f, true);

    Button(IDC_RESET)->click();
    ExpectInStep(50.0f, 50.0f, false);
    EXPECT_EQ(Graph()->GetLine().GetP0(), (CPoint{0, 255}));
    EXPECT_EQ(Graph()->GetLine().GetP1(), (CPoint{255, 0}));
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(applied.back()[static_cast<size_t>(i)], i);

    const int before = applies;
    Button(IDC_AUTO)->click();
    EXPECT_EQ(applies, before + 1);
    EXPECT_EQ(Graph()->GetLine().GetP0(), (CPoint{10, 255}));
    EXPECT_EQ(Graph()->GetLine().GetP1(), (CPoint{200, 0}));
    // Level 105 is halfway between 10 and 200: 95 / 190 x 255 = 127.5, which rounds up to 128.
    EXPECT_EQ(applied.back()[105], 128);
    EXPECT_EQ(Field(IDC_BRIGHTNESS)->text(), "59");
    EXPECT_EQ(Field(IDC_CONTRAST)->text(), "59");
    EXPECT_EQ(Slider(IDC_BRIGHTSLIDER)->GetLevel(), 59.0f);
}

TEST_F(BCDialogTest, HideAndShowKeepTheState) {
    Make();
    Type(IDC_BRIGHTNESS, "42");
    Button(IDC_HIDE)->click();
    EXPECT_FALSE(dlg->isVisible());
    ShowExposed(dlg.get()); // painted again: the controls re-derive their values
    ExpectInStep(42.0f, 50.0f, false, 1.0f);
}

// Collapsed, the window keeps its height and ends where the graph begins, so the controls left of
// the graph remain. The bitmap name is the stem for the size, EXPANDF when full and EXPANDT when
// collapsed, followed by U, or D when pressed.
TEST_F(BCDialogTest, CollapsedOrExpandedPersists) {
    Make();
    EXPECT_EQ(dlg->size(), dlg->GetFullSize());
    EXPECT_EQ(dlg->GetPartSize(), QSize(Graph()->x(), dlg->GetFullSize().height()));
    auto* expand = qobject_cast<CExpandButton*>(Button(IDC_EXPAND));
    EXPECT_EQ(expand->GetBitmapName(false), "EXPANDFU");
    EXPECT_EQ(expand->GetBitmapName(true), "EXPANDFD");
    expand->click();
    EXPECT_EQ(dlg->size(), dlg->GetPartSize());
    EXPECT_EQ(expand->GetBitmapName(false), "EXPANDTU");
    EXPECT_EQ(AfxGetProfileString("Control", "BCDlg", "", 19), "Part");

    Make(); // the next start opens collapsed
    // Fetched again, because Make has deleted the dialog the earlier pointer belonged to.
    expand = qobject_cast<CExpandButton*>(Button(IDC_EXPAND));
    EXPECT_EQ(dlg->size(), dlg->GetPartSize());
    EXPECT_EQ(expand->text(), "EXPANDT");
    expand->click();
    EXPECT_EQ(dlg->size(), dlg->GetFullSize());
    EXPECT_EQ(AfxGetProfileString("Control", "BCDlg", "", 19), "Full");

    // The stored word is compared with its case: "part" is not "Part", and the window opens full.
    AfxWriteProfileString("Control", "BCDlg", "part"); // edited by hand: not the word
    Make();
    EXPECT_EQ(dlg->size(), dlg->GetFullSize());
}

TEST_F(BCDialogTest, ExpandBitmapsPointTheRightWay) {
    for (const char* name : {"EXPANDTU", "EXPANDTD", "EXPANDFU", "EXPANDFD"}) {
        QPixmap pm = LoadExpandBitmap(name);
        ASSERT_EQ(pm.size(), QSize(16, 30)) << name;
    }
    // An unknown name gives a null pixmap.
    EXPECT_TRUE(LoadExpandBitmap("EXPANDX").isNull());
    // An arrowhead's base, its tallest column, lies on the side it points away from.
    auto pointsRight = [](const QImage& img) {
        // Counts the dark pixels of each column inside a 2-pixel border and finds the first, the
        // last and the tallest dark column; of equally tall ones the leftmost wins. The arrow
        // points right when the tallest lies nearer the first. With dark columns 5 to 10 and the
        // base at 5, 0 < 5 holds; with the base at 10, 5 < 0 does not.
        int first = -1, last = -1, tallest = -1, most = 0;
        for (int x = 2; x < img.width() - 2; ++x) {
            int n = 0;
            for (int y = 2; y < img.height() - 2; ++y)
                n += qGray(img.pixel(x, y)) < 64 ? 1 : 0;
            if (n > 0) {
                first = first < 0 ? x : first;
                last = x;
            }
            if (n > most)
                most = n, tallest = x;
        }
        return tallest - first < last - tallest;
    };
    EXPECT_TRUE(pointsRight(LoadExpandBitmap("EXPANDTU").toImage()));
    EXPECT_TRUE(pointsRight(LoadExpandBitmap("EXPANDTD").toImage()));
    EXPECT_FALSE(pointsRight(LoadExpandBitmap("EXPANDFU").toImage()));
    EXPECT_FALSE(pointsRight(LoadExpandBitmap("EXPANDFD").toImage()));
    QImage up = LoadExpandBitmap("EXPANDTU").toImage(), down = LoadExpandBitmap("EXPANDTD").toImage();
    EXPECT_EQ(up.pixelColor(1, 1), QColor(Qt::white)); // raised: light top-left
    EXPECT_EQ(down.pixelColor(1, 1), QColor(128, 128, 128));
}

TEST_F(BCDialogTest, OptionsOkWritesTheFlagsCancelWritesNothing) {
    Make();
    // The click on Options does not return until the modal dialog is closed, so the answer is
    // queued beforehand and runs inside the dialog's own event loop. The flags are captured by
    // value because answer has returned by then.
    auto answer = [](bool ok, bool clearGrid) {
        QTimer::singleShot(0, [ok, clearGrid] {
            auto* d = qobject_cast<COptionsDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->windowTitle(), "Options");
            QCheckBox *grid = nullptr, *dn = nullptr, *hist = nullptr, *other = nullptr;
            for (QCheckBox* c : d->findChildren<QCheckBox*>()) {
                // The conditional picks which pointer receives this check box. Boxes with any
                // other id, such as the live one, land in other and are ignored.
                unsigned id = c->property("controlId").toUInt();
                (id == IDC_OPT_GRID        ? grid
                 : id == IDC_OPT_DN        ? dn
                 : id == IDC_OPT_HISTOGRAM ? hist
                                           : other) = c;
            }
            ASSERT_TRUE(grid && dn && hist);
            // Holds at both openings. At the second it also shows that the grid cleared before
            // Cancel was not remembered.
            EXPECT_TRUE(grid->isChecked() && dn->isChecked() && hist->isChecked());
            EXPECT_EQ(dn->text(), "DN Values");
            if (clearGrid)
                grid->click();
            for (QPushButton* b : d->findChildren<QPushButton*>())
                if (b->text() == (ok ? "OK" : "Cancel"))
                    b->click();
        });
    };
    answer(false, true);
    Button(IDC_OPTIONS)->click();
    EXPECT_TRUE(Graph()->GetLine().GetShowGrid());
    // Getting the default back means that the key does not exist: Cancel writes no flag, not even
    // an unchanged one. OK below writes them all, including DN and Histogram, which were not
    // touched.
    EXPECT_EQ(AfxGetProfileString("Graph", "Grid", "none", 19), "none");
    EXPECT_EQ(AfxGetProfileString("Graph", "DN", "none", 19), "none");

    answer(true, true);
    Button(IDC_OPTIONS)->click();
    EXPECT_FALSE(Graph()->GetLine().GetShowGrid());
    EXPECT_TRUE(Graph()->GetLine().GetShowDN());
    EXPECT_EQ(AfxGetProfileString("Graph", "Grid", "none", 19), "FALSE");
    EXPECT_EQ(AfxGetProfileString("Graph", "DN", "none", 19), "TRUE");
    EXPECT_EQ(AfxGetProfileString("Graph", "Histogram", "none", 19), "TRUE");

    Make(); // read back at the next start
    EXPECT_FALSE(Graph()->GetLine().GetShowGrid());
}

TEST_F(BCDialogTest, HelpButtonAndF1OpenTheBrightnessPage) {
    QWidget owner;
    AfxSetHelpOwner(&owner);
    Make(&owner);
    Button(ID_HELP)->click();
    ASSERT_NE(AfxGetHelpWindow(), nullptr);
    EXPECT_EQ(AfxGetHelpWindow()->CurrentTopic(), "brightness");
    EXPECT_TRUE(AfxGetHelpWindow()->isVisible());
    // The page tells when a drag shows in the image.
    EXPECT_TRUE(AfxGetHelpWindow()->Browser()->toPlainText().contains("Apply while dragging"));
    // Leads the help window to another page and hides it, so that F1 has to bring back both the
    // topic and the window.
    AfxGetHelpWindow()->Browser()->setSource(QUrl(QStringLiteral("qrc:/help/index.html")));
    AfxGetHelpWindow()->hide();

    activateWindow(dlg.get());
    QTest::keyClick(Field(IDC_BRIGHTNESS), Qt::Key_F1); // wherever the focus is in the window
    EXPECT_EQ(AfxGetHelpWindow()->CurrentTopic(), "brightness");
    EXPECT_TRUE(AfxGetHelpWindow()->isVisible());
    delete AfxGetHelpWindow();
    // The dialog is a child of owner, a local of this test. It must be deleted first, or owner
    // would delete it and the fixture's pointer would do so a second time.
    dlg.reset();
    AfxSetHelpOwner(nullptr);
}

// --- Live stretch -------------------------------------------------------------------------------

namespace {
// The main frame's re-map as slow as the time given, the way a big 16-bit image is.
void SlowRemap(int ms) {
    // Sleeps in the thread that emitted the signal. The connected function runs inside the emit,
    // so the dialog sees the whole delay as the duration of the re-map.
    QThread::msleep(static_cast<unsigned long>(ms));
}
} // namespace

// Uses real mouse events and the event loop, since a live apply comes after the graph's paint and
// not from the move itself. Three moves give exactly one apply each, and the release adds a fourth
// although the handle has not moved since.
TEST_F(BCDialogTest, DraggingTheGraphAppliesAtEveryMoveWhenTheImageKeepsUp) {
    Make();
    TestDoc doc;
    doc.SetImageSize({4000, 4000}); // 16 million pixels: live before any re-map
    dlg->SetDocument(&doc, true);
    PaintAll();
    QTest::mousePress(Graph(), Qt::LeftButton, {}, GraphPixel(0, 255));
    int before = applies;
    for (int x : {30, 60, 90}) {
        QTest::mouseMove(Graph(), GraphPixel(x, 255));
        QCoreApplication::processEvents(); // the graph paints, then the image follows
        QCoreApplication::processEvents();
        ASSERT_EQ(applies, before + 1) << x;
        before = applies;
        EXPECT_NEAR(Graph()->GetLine().GetP0().x, x, 1);
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(applied.back()[static_cast<size_t>(i)], Graph()->TransferValue(i)) << x << " " << i;
    }
    QTest::mouseRelease(Graph(), Qt::LeftButton, {}, GraphPixel(90, 255));
    EXPECT_EQ(applies, before + 1); // and the release applies as always
}

// A measured re-map counts for more than the size. Without one, 4000 x 4000 = 16,000,000 pixels is
// still live and 4000 x 4001 = 16,004,000 is not. With one, 81 million pixels are live after a
// quick re-map and 10,000 are not after 40 ms. A live drag applies at the move and the release,
// the others at the release alone.
TEST_F(BCDialogTest, SlowOrBigImagesFollowAtTheRelease) {
    struct Case {
        const char* what;
        CSize size;
        int remapMs; // how long a re-map takes
        bool primed; // one re-map measured before the drag
        bool live;
    } cases[] = {
        {"16 million pixels, not re-mapped yet", {4000, 4000}, 0, false, true},
        {"one pixel more, not re-mapped yet", {4000, 4000 + 1}, 0, false, false},
        {"big, but its last re-map was quick", {9000, 9000}, 0, true, true},
        {"small, but its last re-map took 40 ms", {100, 100}, 40, true, false},
    };
    for (const auto& c : cases) {
        Make();
        int remapMs = c.remapMs;
        // Connected after the fixture's own function, so each apply is first counted and then
        // delayed. It refers to the local remapMs, which is why the dialog is deleted at the end
        // of each round.
        QObject::connect(dlg.get(), &CBCDialog::applyTransfer, [&remapMs] { SlowRemap(remapMs); });
        TestDoc doc;
        doc.SetImageSize(c.size);
        dlg->SetDocument(&doc, true);
        if (c.primed)
            Button(IDC_RESET)->click(); // one re-map, timed
        PaintAll();
        // Taken after the priming Reset, whose apply must not be counted as the drag's.
        const int before = applies;
        CSlider* contrast = Slider(IDC_CONTRASTSLIDER);
        QTest::mousePress(contrast, Qt::LeftButton, {}, ThumbOf(IDC_CONTRASTSLIDER));
        QTest::mouseMove(contrast, ThumbOf(IDC_CONTRASTSLIDER) - QPoint(0, 10));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(applies, before + (c.live ? 1 : 0)) << c.what;
        QTest::mouseRelease(contrast, Qt::LeftButton, {}, ThumbOf(IDC_CONTRASTSLIDER));
        EXPECT_EQ(applies, before + (c.live ? 2 : 1)) << c.what;
        EXPECT_GT(dlg->GetState().GetContrast(), 50.0f) << c.what;
        dlg.reset();
    }
}

TEST_F(BCDialogTest, ApplyWhileDraggingIsAnOption) {
    Make();
    auto answer = [](bool live) {
        QTimer::singleShot(0, [live] {
            auto* d = qobject_cast<COptionsDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            QCheckBox* box = nullptr;
            for (QCheckBox* c : d->findChildren<QCheckBox*>())
                if (c->property("controlId").toUInt() == IDC_OPT_LIVE)
                    box = c;
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->text(), "Apply while dragging");
            EXPECT_LE(box->geometry().right(), d->width()); // inside the dialog
            // Clicks only when the box differs from the wanted state, so answer sets the option
            // whatever it was before instead of toggling it.
            if (box->isChecked() != live)
                box->click();
            for (QPushButton* b : d->findChildren<QPushButton*>())
                if (b->text() == "OK")
                    b->click();
        });
    };
    EXPECT_TRUE(dlg->GetState().GetLive()); // on by default
    answer(false);
    Button(IDC_OPTIONS)->click();
    EXPECT_EQ(AfxGetProfileString("Graph", "Live", "none", 19), "FALSE");

    Make(); // read back at the next start: a drag applies at the release only
    EXPECT_FALSE(dlg->GetState().GetLive());
    TestDoc doc;
    dlg->SetDocument(&doc, true);
    PaintAll();
    QTest::mousePress(Graph(), Qt::LeftButton, {}, GraphPixel(255, 0));
    QTest::mouseMove(Graph(), GraphPixel(200, 0));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // Also shows that closing the Options of the first dialog applied nothing, as the count runs
    // on through both.
    EXPECT_EQ(applies, 0);
    QTest::mouseRelease(Graph(), Qt::LeftButton, {}, GraphPixel(200, 0));
    EXPECT_EQ(applies, 1);

    answer(true);
    Button(IDC_OPTIONS)->click();
    EXPECT_EQ(AfxGetProfileString("Graph", "Live", "none", 19), "TRUE");
}

// Draws a bell-shaped histogram with its peak of 1000 at level 110; 30 levels away it has fallen
// to 606. The picture is then sampled at two points instead of being compared whole, so fonts and
// fine details may differ.
TEST_F(BCDialogTest, LooksLikeTheTool) {
    Make();
    TestDoc doc(kStretchLabel);
    for (int i = 0; i < 256; ++i)
        doc.Bins()[i] = static_cast<uint32_t>(1000.0 * std::exp(-((i - 110) * (i - 110)) / 1800.0));
    dlg->SetDocument(&doc, true);
    Button(IDC_AUTO)->click();
    QImage img = dlg->grab().toImage();
    img.save("/tmp/bc.png");
    EXPECT_EQ(img.size(), dlg->size() * dlg->devicePixelRatio());
    // The dialog's grey shows left of the graph, the chart's white inside it.
    EXPECT_EQ(img.pixelColor(Graph()->x() - 2, 2), QColor(192, 192, 192));
    QPoint inside = Graph()->geometry().center();
    EXPECT_NE(img.pixelColor(inside.x(), Graph()->y() + 30), QColor(192, 192, 192));
}

TEST_F(BCDialogTest, OptionsTakeThePercentClipAndRefuseABadPair) {
    Make();
    // The dialog shows the numbers in use; a bad pair keeps it open with a message, a good one is taken.
    QTimer::singleShot(0, [this] {
        // Runs while the dialog is open. 60 and 40 are out of order, so accept gives one message
        // and leaves the dialog visible; 2 and 98 are then accepted, which closes it and lets the
        // click below return.
        auto* d = qobject_cast<COptionsDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        QLineEdit* low = d->GetPercentField(false);
        QLineEdit* high = d->GetPercentField(true);
        EXPECT_EQ(low->text(), "0.5");
        EXPECT_EQ(high->text(), "99.5");
        low->setText("60");
        high->setText("40");
        d->accept();
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(ui.messages.size(), 1u);
        low->setText("2");
        high->setText("98");
        d->accept();
    });
    Button(IDC_OPTIONS)->click();
    EXPECT_EQ(dlg->GetState().GetPercentLow(), 2);
    EXPECT_EQ(dlg->GetState().GetPercentHigh(), 98);
    EXPECT_EQ(AfxGetProfileString("Graph", "PercentLow", "none", 19), "2");
    EXPECT_EQ(AfxGetProfileString("Graph", "PercentHigh", "none", 19), "98");
}
