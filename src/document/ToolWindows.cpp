/*
 * Looks the tool windows up through the current main frame at each call, keeping no pointer.
 */
#include "document/ToolWindows.h"

IToolWindows* AfxGetToolWindows() {
    // A null frame casts to null.
    return dynamic_cast<IToolWindows*>(AfxGetMainFrame());
}

IBCDialog* AfxGetBCDialog() {
    IToolWindows* tools = AfxGetToolWindows();
    return tools ? tools->GetBCDialog() : nullptr;
}

IInfoWindow* AfxGetInfoWindow() {
    IToolWindows* tools = AfxGetToolWindows();
    return tools ? tools->GetInfoWindow() : nullptr;
}
