#include "brightness/ui/BCDialog.h"

#include "brightness/ui/BCNotify.h"
#include "brightness/ui/ExpandButton.h"
#include "brightness/ui/LumGraph.h"
#include "brightness/ui/OptionsDlg.h"
#include "brightness/ui/Slider.h"
#include "document/KeldanDoc.h"
#include "info/ZScale.h"
#include "platform/Profile.h"
#include "platform/Services.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/HelpWindow.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cmath>

CBCDialog::CBCDialog(QWidget* pParent) : QDialog(pParent), m_state(static_cast<IBCControls&>(*this)) {
    setWindowTitle(QStringLiteral("Brightness/Contrast"));
    const CDialogUnits du(font());
    // No default button: Enter in a field presses nothing.
    auto button = [&](const char* text, unsigned id, int x, int y, int cx, int cy) {
        return du.AddButton(this, QString::fromLatin1(text), id, x, y, cx, cy);
    };
    auto field = [&](unsigned id, int x, int y) {
        auto* e = new QLineEdit(this);
        e->setTextMargins(0, 0, 0, 0);
        du.Place(e, id, x, y, 15, 12);
        // The value is taken when editing finishes (Enter, Tab, the focus leaving the field); while
        // the user types, the text may be empty or not yet a number.
        connect(e, &QLineEdit::editingFinished, this, [this, e] { OnEditingFinished(e); });
        return e;
    };

    // Controls in the template's order, which is also the tab order.
    m_pBrightness = field(IDC_BRIGHTNESS, 1, 109);
    m_pContrast = field(IDC_CONTRAST, 17, 109);
    du.Place(new QLabel(QStringLiteral("Brt."), this), 0, 3, 39, 12, 9);
    du.Place(new QLabel(QStringLiteral("Cnt."), this), 0, 16, 39, 13, 9);
    m_pGraph = new CLumGraph(this, IDC_LUMGRAPH);
    du.Place(m_pGraph, IDC_LUMGRAPH, 46, 2, 130, 130);
    m_pBrightSlider = new CSlider(this, IDC_BRIGHTSLIDER);
    du.Place(m_pBrightSlider, IDC_BRIGHTSLIDER, 2, 45, 15, 65);
    m_pContrastSlider = new CSlider(this, IDC_CONTRASTSLIDER);
    du.Place(m_pContrastSlider, IDC_CONTRASTSLIDER, 14, 45, 15, 65);
    auto* reset = button("Reset", IDC_RESET, 0, 2, 23, 11);
    auto* help = button("Help", ID_HELP, 26, 14, 18, 11);
    auto* hideButton = button("Hide", IDC_HIDE, 0, 14, 23, 11);
    m_pNegative = new QCheckBox(QStringLiteral("Negative"), this);
    du.Place(m_pNegative, IDC_NEGATIVE, 1, 123, 40, 10);
    m_pExpand = new CExpandButton(this, IDC_EXPAND);
    du.Place(m_pExpand, IDC_EXPAND, 31, 68, 8, 21);
    auto* options = button("Options", IDC_OPTIONS, 0, 26, 36, 11);
    auto* autoButton = button("Auto", IDC_AUTO, 26, 2, 18, 11);
    // Below the graph: the line's ends as values, typed in stored units (physical ones where the
    // label scales), and zscale's ends.
    du.Place(new QLabel(QStringLiteral("Low"), this), 0, 46, 136, 14, 9);
    m_pLow = new QLineEdit(this);
    du.Place(m_pLow, IDC_DN_LOW, 60, 134, 34, 12);
    du.Place(new QLabel(QStringLiteral("High"), this), 0, 97, 136, 16, 9);
    m_pHigh = new QLineEdit(this);
    du.Place(m_pHigh, IDC_DN_HIGH, 113, 134, 34, 12);
    m_pZScale = button("zscale", IDC_ZSCALE, 150, 134, 26, 12);
    m_pUnit = new QLabel(this);
    du.Place(m_pUnit, 0, 46, 147, 130, 9);
    for (QLineEdit* e : {m_pLow, m_pHigh}) {
        e->setTextMargins(0, 0, 0, 0);
        connect(e, &QLineEdit::editingFinished, this, [this, e] { OnEndTyped(e); });
    }
    m_pLow->setToolTip(QStringLiteral("The value shown black: stored, or physical where the label scales"));
    m_pHigh->setToolTip(QStringLiteral("The value shown white: stored, or physical where the label scales"));
    m_pZScale->setToolTip(QStringLiteral("The ends IRAF's zscale finds from 1000 of the band's values"));
    connect(m_pZScale, &QPushButton::clicked, this, [this] { OnZScale(); });

    connect(reset, &QPushButton::clicked, this, [this] { m_state.OnReset(); });
    connect(help, &QPushButton::clicked, this, [this] { OnHelp(); });
    connect(hideButton, &QPushButton::clicked, this, &QWidget::hide);
    connect(m_pNegative, &QCheckBox::clicked, this, [this] { m_state.OnNegative(); });
    connect(m_pExpand, &QAbstractButton::clicked, this, [this] { m_state.OnExpand(); });
    connect(options, &QPushButton::clicked, this, [this] { m_state.OnOptions(); });
    connect(autoButton, &QPushButton::clicked, this, [this] { m_state.OnAuto(); });
    AfxSetHelpKey(this, kHelpTopic);

    // The template lets the sliders overlap each other, the captions and the fields a little. Each
    // of the custom controls is painted only when it is itself redrawn or uncovered, as a window of
    // its own is: a paint re-derives its value and reports it, so it must not be set off by a
    // neighbour's redraw (a blinking cursor, a slider moving next to it). Where two custom controls
    // overlap, the later one keeps the shared strip.
    const QList<QWidget*> children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* control : {static_cast<QWidget*>(m_pGraph), static_cast<QWidget*>(m_pBrightSlider),
                             static_cast<QWidget*>(m_pContrastSlider)}) {
        QRegion visible(control->rect());
        bool earlier = true;
        for (QWidget* other : children) {
            if (other == control) {
                earlier = false;
                continue;
            }
            const bool custom = qobject_cast<CSlider*>(other) || qobject_cast<CLumGraph*>(other);
            if (custom && earlier)
                continue;
            if (other->geometry().intersects(control->geometry()))
                visible -= QRegion(other->geometry().translated(-control->pos()));
        }
        if (visible != QRegion(control->rect()))
            control->setMask(visible);
    }

    // The check box's indicator takes more room than the template allowed for: it may grow to its
    // text's width in the free space left of the graph.
    if (int want = m_pNegative->sizeHint().width(); want > m_pNegative->width())
        m_pNegative->resize(std::min(want, m_pGraph->x() - m_pNegative->x()), m_pNegative->height());

    // The whole window, and the part left of the graph.
    m_sizeFull = du.Size(176, 157);
    m_sizePart = QSize(m_pGraph->x(), m_sizeFull.height());
    setFixedSize(m_sizeFull);

    m_pBrightness->setText(QStringLiteral("50"));
    m_pContrast->setText(QStringLiteral("50"));
    m_state.OnInitDialog();
    m_pGraph->SetLogCounts(AfxGetProfileInt("Graph", "LogCounts", 0) != 0);
    ShowEndValues();
}

CBCDialog::~CBCDialog() {
    // The fields outlive this part of the window: the focus leaving them as they go finishes nothing.
    for (QLineEdit* e : {m_pBrightness, m_pContrast, m_pLow, m_pHigh})
        disconnect(e, nullptr, this, nullptr);
}

void CBCDialog::OnDocumentFreed(CKeldanDoc* pDoc, bool bDestroyed) {
    m_state.OnDocumentFreed(pDoc, bDestroyed);
    ShowHasImage();
    ShowEndValues();
}

void CBCDialog::SetDocument(CKeldanDoc* pDoc, bool bForce) {
    m_state.SetDocument(pDoc, bForce);
    ShowHasImage();
    ShowEndValues();
}

void CBCDialog::ShowHasImage() {
    // With no image left the controls stand disabled over an empty graph: nothing of the last image
    // can be changed or mistaken for the present one.
    const bool bImage = m_state.GetDocument() != nullptr;
    for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        w->setEnabled(bImage);
}
void CBCDialog::AutoStretch() {
    m_state.AutoStretch();
}
const TransferTable& CBCDialog::GetTransferTable() const {
    return m_state.GetTransferTable();
}
bool CBCDialog::GetNegative() const {
    return m_state.GetAppliedNegative();
}
DisplaySettings CBCDialog::GetDefaultSettings() const {
    return CBCState::GetDefaultSettings();
}

QWidget* CBCDialog::GetDlgItem(unsigned nID) const {
    return FindDlgItem(this, nID);
}

CSlider* CBCDialog::GetSlider(unsigned nID) const {
    return nID == IDC_BRIGHTSLIDER     ? m_pBrightSlider
           : nID == IDC_CONTRASTSLIDER ? m_pContrastSlider
                                       : nullptr;
}

bool CBCDialog::event(QEvent* e) {
    if (CBCNotifyEvent::IsNotify(e)) {
        auto* n = static_cast<CBCNotifyEvent*>(e);
        m_state.OnNotify(n->ControlID(), n->Code());
        ShowEndValues();
        return true;
    }
    return QDialog::event(e);
}

void CBCDialog::OnHelp() {
    AfxWinHelp(kHelpTopic);
}

void CBCDialog::OnEditingFinished(QLineEdit* pField) {
    // Only the user's edits count: a field the dialog wrote, or one left unchanged, holds its value.
    // The validation message takes the focus from the field, which must not finish it again.
    if (m_bCommitting || !pField->isModified())
        return;
    pField->setModified(false);
    m_bCommitting = true;
    m_state.OnFieldChange();
    m_bCommitting = false;
}

void CBCDialog::GraphSetBrightnessContrast(float brightness, float contrast, bool bNegative) {
    m_pGraph->SetBrightnessContrast(brightness, contrast, bNegative);
    ShowEndValues();
}

void CBCDialog::ShowEndValues() {
    CKeldanDoc* pDoc = m_state.GetDocument();
    const auto scale = pDoc ? DocumentLevelScale(*pDoc) : std::nullopt;
    for (QLineEdit* e : {m_pLow, m_pHigh})
        e->setEnabled(scale.has_value());
    m_pZScale->setEnabled(scale.has_value());
    if (!scale) {
        m_pLow->clear();
        m_pHigh->clear();
        m_pUnit->clear();
        return;
    }
    auto [low, high] = GraphGetEnds();
    if (low > high)
        std::swap(low, high);
    // A level of stored values holds every value up to the next level's.
    const double hiValue = scale->bNormalized ? scale->ValueOf(high) : scale->ValueOf(high + 1) - 1;
    for (auto [e, v] : {std::pair{m_pLow, scale->ValueOf(low)}, std::pair{m_pHigh, hiValue}}) {
        if (e->hasFocus() && e->isModified())
            continue; // the user is typing there
        e->setText(QString::fromStdString(LevelValueText(*scale, v)));
        e->setModified(false);
    }
    QString unit = scale->bScaled ? QStringLiteral("physical") : QStringLiteral("as stored");
    if (!scale->strUnit.empty() && scale->bScaled)
        unit += QStringLiteral(", ") + QString::fromStdString(scale->strUnit);
    if (scale->bNormalized)
        unit += QStringLiteral("; a level is %1")
                    .arg(QString::fromStdString(
                        LevelValueText(CLevelScale{}, std::fabs(scale->ValueOf(1) - scale->ValueOf(0)))));
    m_pUnit->setText(unit);
}

void CBCDialog::OnEndTyped(QLineEdit* pField) {
    if (m_bCommitting || !pField->isModified())
        return;
    CKeldanDoc* pDoc = m_state.GetDocument();
    const auto scale = pDoc ? DocumentLevelScale(*pDoc) : std::nullopt;
    if (!scale)
        return;
    bool okLow = false, okHigh = false;
    const double lo = m_pLow->text().trimmed().toDouble(&okLow);
    const double hi = m_pHigh->text().trimmed().toDouble(&okHigh);
    std::string error = "Please enter two numbers, the low one first.";
    const auto ends = okLow && okHigh ? EndsForValues(*scale, lo, hi, error) : std::nullopt;
    m_bCommitting = true;
    if (!ends) {
        AfxMessageBox(error.empty() ? std::string("Please enter two numbers.") : error,
                      MB_OK | MB_ICONEXCLAMATION);
        pField->setModified(true);
        pField->setFocus();
        pField->selectAll();
        m_bCommitting = false;
        return;
    }
    m_pLow->setModified(false);
    m_pHigh->setModified(false);
    m_pGraph->SetEnds(ends->first, ends->second);
    m_bCommitting = false;
    m_state.Apply();
    ShowEndValues();
}

void CBCDialog::OnZScale() {
    CKeldanDoc* pDoc = m_state.GetDocument();
    if (!pDoc)
        return;
    std::string error;
    const auto ends = ZScaleEnds(*pDoc, error);
    if (!ends) {
        AfxMessageBox("zscale: " + error, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_pGraph->SetEnds(ends->first, ends->second);
    m_state.Apply();
    ShowEndValues();
}
void CBCDialog::GraphSetEnds(int low, int high) {
    m_pGraph->SetEnds(low, high);
}
void CBCDialog::GraphSetHistogram(const uint32_t* histogram) {
    m_pGraph->SetHistogram(histogram);
}
const uint32_t* CBCDialog::GraphGetHistogram() const {
    return m_pGraph->GetLine().GetHistogram();
}
void CBCDialog::GraphSetSampleBits(int bits) {
    m_pGraph->SetSampleBits(bits);
}
void CBCDialog::GraphSetValueScale(const std::optional<CLevelValues>& values) {
    m_pGraph->SetValueScale(values);
}
void CBCDialog::GraphSetOptions(bool bShowDN, bool bShowHistogram, bool bShowGrid) {
    m_pGraph->SetOptions(bShowDN, bShowHistogram, bShowGrid);
}
void CBCDialog::GraphRedraw() {
    m_pGraph->update();
}
float CBCDialog::GraphGetBrightness() const {
    return m_pGraph->GetBrightness();
}
float CBCDialog::GraphGetContrast() const {
    return m_pGraph->GetContrast();
}
uint8_t CBCDialog::GraphTransferValue(int dn) const {
    return m_pGraph->TransferValue(dn);
}
std::pair<int, int> CBCDialog::GraphGetEnds() const {
    return {m_pGraph->GetLine().GetP0().x, m_pGraph->GetLine().GetP1().x};
}
void CBCDialog::GraphSetCurve(const TransferTable* pTable) {
    m_pGraph->SetCurve(pTable);
}

void CBCDialog::SliderSetLevel(unsigned nID, float level) {
    if (CSlider* s = GetSlider(nID))
        s->SetLevel(level);
}
float CBCDialog::SliderGetLevel(unsigned nID) const {
    CSlider* s = GetSlider(nID);
    return s ? s->GetLevel() : 0.0f;
}

QLineEdit* CBCDialog::Field(unsigned nID) const {
    return nID == IDC_BRIGHTNESS ? m_pBrightness : m_pContrast;
}
void CBCDialog::SetFieldText(unsigned nID, const std::string& text) {
    Field(nID)->setText(QString::fromStdString(text));
}
std::string CBCDialog::GetFieldText(unsigned nID) const {
    return Field(nID)->text().toStdString();
}
void CBCDialog::FailField(unsigned nID) {
    QLineEdit* e = Field(nID);
    e->setModified(true); // still to be taken: leaving it again validates it again
    e->setFocus();
    e->selectAll();
}

void CBCDialog::SetNegativeCheck(bool bChecked) {
    m_pNegative->setChecked(bChecked);
}
bool CBCDialog::GetNegativeCheck() const {
    return m_pNegative->isChecked();
}

void CBCDialog::SendApplyTransfer() {
    emit applyTransfer();
}

bool CBCDialog::IsDragging(unsigned nID) const {
    if (nID == IDC_LUMGRAPH)
        return m_pGraph->GetLine().IsCaptured();
    CSlider* s = GetSlider(nID);
    return s && s->GetSliderLevel().IsCaptured();
}

void CBCDialog::PostApply() {
    QMetaObject::invokeMethod(
        this, [this] { m_state.OnPostedApply(); }, Qt::QueuedConnection);
}

bool CBCDialog::RunOptionsDialog(BOOL16& bShowDN, BOOL16& bShowGrid, BOOL16& bShowHistogram, BOOL16& bLive,
                                 double& fPercentLow, double& fPercentHigh) {
    COptionsDlg dlg(this);
    dlg.m_bShowDN = bShowDN;
    dlg.m_bShowGrid = bShowGrid;
    dlg.m_bShowHistogram = bShowHistogram;
    dlg.m_bLive = bLive;
    dlg.m_bLogCounts = m_pGraph->GetLine().GetLogCounts() ? 1 : 0;
    dlg.m_fPercentLow = fPercentLow;
    dlg.m_fPercentHigh = fPercentHigh;
    if (dlg.exec() != QDialog::Accepted)
        return false;
    bShowDN = dlg.m_bShowDN;
    bShowGrid = dlg.m_bShowGrid;
    bShowHistogram = dlg.m_bShowHistogram;
    bLive = dlg.m_bLive;
    // The log scale is the window's own option, kept as "Graph"/"LogCounts".
    m_pGraph->SetLogCounts(dlg.m_bLogCounts != 0);
    AfxWriteProfileString("Graph", "LogCounts", dlg.m_bLogCounts ? "1" : "0");
    fPercentLow = dlg.m_fPercentLow;
    fPercentHigh = dlg.m_fPercentHigh;
    return true;
}

void CBCDialog::ShowExpanded(bool bExpanded, const std::string& buttonText) {
    m_pExpand->setText(QString::fromStdString(buttonText));
    m_pExpand->LoadBitmaps();
    setFixedSize(bExpanded ? m_sizeFull : m_sizePart);
}
