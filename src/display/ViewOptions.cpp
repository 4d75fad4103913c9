/*
 * Keeps a switch as profile text, TRUE or FALSE.
 */
#include "display/ViewOptions.h"

#include "platform/Profile.h"

bool GetFitLargeOnOpen() {
    // Any other text, even "false", reads as on.
    return AfxGetProfileString("Options", "FitLargeImages", "TRUE", 8) != "FALSE";
}

void SetFitLargeOnOpen(bool bOn) {
    AfxWriteProfileString("Options", "FitLargeImages", bOn ? "TRUE" : "FALSE");
}
