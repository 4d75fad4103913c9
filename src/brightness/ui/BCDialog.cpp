#include "brightness/ui/BCDialog.h"

// Placeholder window until the full dialog lands: an identity table and default settings.
CBCDialog::CBCDialog(QWidget* pParent) : QDialog(pParent) {
    setWindowTitle("Brightness/Contrast");
    for (int i = 0; i < 256; ++i)
        m_table[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
}
CBCDialog::~CBCDialog() = default;
void CBCDialog::SetDocument(CKeldanDoc*, bool) {}
void CBCDialog::AutoStretch() {}
const TransferTable& CBCDialog::GetTransferTable() const { return m_table; }
bool CBCDialog::GetNegative() const { return false; }
DisplaySettings CBCDialog::GetDefaultSettings() const { return DisplaySettings{}; }
