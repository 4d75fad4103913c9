#include "document/KeldanDoc.h"

// Placeholder bodies; the open sequence is written next.
CKeldanDoc::CKeldanDoc() = default;
CKeldanDoc::~CKeldanDoc() = default;
bool CKeldanDoc::OnOpenDocument(const std::string&) { return false; }
void CKeldanDoc::DeleteContents() {}
void CKeldanDoc::SetPathName(const std::string& pathName) {
    m_strPathName = pathName;
    if (m_pHost)
        m_pHost->OnPathNameChanged(this);
}
void CKeldanDoc::UpdateAllViews(long lHint) {
    if (m_pHost)
        m_pHost->UpdateAllViews(this, lHint);
}
int CKeldanDoc::ReadLabelLine(CFile*, char*, int) { return 0; }
std::unique_ptr<CPDSLabel> CKeldanDoc::ReadLabel(const std::string&, CFile*) { return nullptr; }
BITMAPINFOHEADER* CKeldanDoc::CreateDIB(const CPDSLabel*) { return nullptr; }
bool CKeldanDoc::HasLabelMarker(CFile*, unsigned) { return false; }
const CPalette* CKeldanDoc::DefaultPaletteFor(const BITMAPINFOHEADER*) { return nullptr; }
uint32_t* CKeldanDoc::ReadImageHistogram(CFile*) { return nullptr; }
uint32_t* CKeldanDoc::ComputeHistogram(const BITMAPINFOHEADER*) { return nullptr; }
void* CKeldanDoc::ReadEngineeringTable(CFile*) { return nullptr; }
void* CKeldanDoc::ReadLineHeaderTable(CFile*) { return nullptr; }
uint32_t* CKeldanDoc::ReadEncodingHistogram(CFile*) { return nullptr; }
void CKeldanDoc::ReadImage(CFile*, CPDSLabel*, BITMAPINFOHEADER*, uint32_t*) {}
void CKeldanDoc::ReadBytes(CFile*, void*, int) {}
int CKeldanDoc::ReadRecord(CFile*, void*, int) { return 0; }
std::unique_ptr<CFile> CKeldanDoc::OpenDetachedLabel(const std::string&) { return nullptr; }
void CKeldanDoc::FreeContents() {}

int CPDSImgDoc::ReadLabelLine(CFile*, char*, int) { return 0; }
uint32_t* CPDSImgDoc::ReadImageHistogram(CFile*) { return nullptr; }
int CPDSImgDoc::ReadRecord(CFile*, void*, int) { return 0; }
void CPDSImgDoc::ReadImage(CFile*, CPDSLabel*, BITMAPINFOHEADER*, uint32_t*) {}

int CPDSCmprsDoc::ReadLabelLine(CFile*, char*, int) { return 0; }
bool CPDSCmprsDoc::HasLabelMarker(CFile*, unsigned) { return false; }
uint32_t* CPDSCmprsDoc::ReadImageHistogram(CFile*) { return nullptr; }
void* CPDSCmprsDoc::ReadEngineeringTable(CFile*) { return nullptr; }
void* CPDSCmprsDoc::ReadLineHeaderTable(CFile*) { return nullptr; }
uint32_t* CPDSCmprsDoc::ReadEncodingHistogram(CFile*) { return nullptr; }
void CPDSCmprsDoc::ReadImage(CFile*, CPDSLabel*, BITMAPINFOHEADER*, uint32_t*) {}
int CPDSCmprsDoc::ReadRecord(CFile*, void*, int) { return 0; }
void CPDSCmprsDoc::SkipBytes(CFile*, long) {}
int CPDSCmprsDoc::SkipRecord(CFile*) { return 0; }
