/*
 * Acts out a user's input on controls held as plain values and passes it to the dialog state,
 * whose apply request returns through SendApplyTransfer to the document.
 */
#include "brightness/HeadlessBCDialog.h"

#include "document/KeldanDoc.h"
#include "resources/CommandIds.h"

bool CHeadlessBCDialog::TypeField(unsigned nID, const std::string& text) {
    Field(nID) = text;
    // FailField only ever sets this flag, so it is cleared first to answer for this entry alone.
    m_bFieldFailed = false;
    m_state.OnFieldChange();
    return !m_bFieldFailed;
}

void CHeadlessBCDialog::ClickNegative() {
    m_bNegativeCheck = !m_bNegativeCheck;
    m_state.OnNegative();
}

void CHeadlessBCDialog::SetEnds(int low, int high) {
    GraphSetEnds(low, high);
    m_state.Apply();
}

bool CHeadlessBCDialog::ChooseStretch(const CStretch& stretch) {
    if (!m_state.SetStretch(stretch))
        return false;
    m_state.Apply();
    return true;
}

void CHeadlessBCDialog::GraphSetEnds(int low, int high) {
    // The graph reports the new line to the dialog at once, as its window does.
    m_line.SetEnds(low, high);
    m_state.OnNotify(IDC_LUMGRAPH, BCN_CHANGED);
}

void CHeadlessBCDialog::SendApplyTransfer() {
    ++m_nApplies;
    // With no document the apply is still counted.
    if (CKeldanDoc* pDoc = m_state.GetDocument())
        pDoc->ApplyDialog(this);
}
