// The sub-commands of keldan-cli; each returns the process exit code.
#pragma once

int CmdInfo(int argc, char** argv);       // info FILE [--json] [--pixels OUT] [--samples OUT]
int CmdExport(int argc, char** argv);     // export FILE OUT.(png|bmp) [options]
int CmdExportTree(int argc, char** argv); // export --to DIR [options] PATH...
int CmdSheet(int argc, char** argv);      // sheet OUT.png [--columns N] [--size PX] PATH...
int CmdWalk(int argc, char** argv);       // walk FILE [--back] [--limit N]
int CmdProbe(int argc, char** argv);      // probe FILE LINE SAMPLE [--band N] [--json]
int CmdSpectrum(int argc, char** argv);   // spectrum FILE LINE SAMPLE [--box H W] [--json|--csv]
int CmdProfile(int argc, char** argv);    // profile FILE L1 S1 L2 S2 [--band N] [--json|--csv]
int CmdStats(int argc, char** argv);      // stats FILE [--region L S H W] [--band N] [--json|--csv]
