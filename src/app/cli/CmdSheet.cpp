int CmdSheet(int, char**) { return 2; }
