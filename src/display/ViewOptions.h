// The image view's options in KELDAN.INI ("Options" section), read where they are used and written
// the moment the user changes them.
#pragma once

// "Options"/"FitLargeImages": a picture larger than the workspace opens fitted to it. On unless "FALSE".
bool GetFitLargeOnOpen();
void SetFitLargeOnOpen(bool bOn);
