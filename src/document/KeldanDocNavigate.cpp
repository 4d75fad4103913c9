#include "document/KeldanDoc.h"

// Placeholder body; stepping through files on disk is written next.
std::string CKeldanDoc::OpenNeighbourFile(int) { return {}; }
