#include "info/ui/ImageInfoDlg.h"

// Placeholder window until the summary lands.
CImageInfoDlg::CImageInfoDlg(QWidget* pParent) : QDialog(pParent) { setWindowTitle("Image Info"); }
CImageInfoDlg::~CImageInfoDlg() = default;
void CImageInfoDlg::UpdateInfo(const CPDSLabel*) {}
