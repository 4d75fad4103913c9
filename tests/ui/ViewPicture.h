// The picture a view draws, top line first, whichever way its rows are kept.
#pragma once

#include "display/ui/KeldanView.h"

inline QImage ShownPicture(const CKeldanView* pView) {
    return pView->GetImage().mirrored(false, pView->IsImageBottomUp());
}
