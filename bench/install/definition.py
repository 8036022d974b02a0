#!/usr/bin/env python3
"""Writes the installation definition of a generated product for the whole-program
benchmark: COUNT - 1 files in one program folder and the uninstaller (COUNT unique
ids), with the template's pages.

usage: definition.py OUT COUNT PRODUCT FILES_DIR
  FILES_DIR  the Windows folder that holds the product's files (File0001.txt, ...)
"""
import sys

out, count, product, files_dir = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]

def quoted(text):
    return "'" + text.replace("'", "''") + "'"

lines = [
    "object Instalator: TInstalator",
    f"  Caption = {quoted(product + ' Setup')}",
    "  object Install1: TInstall",
    f"    DestDir = {quoted(chr(92) + product)}",
    "    DestDirType = psProgramFiles",
    "    Information.CompanyName = 'Tamberly Benchmarks'",
    f"    Information.ProductName = {quoted(product)}",
    "    Information.Version = '1.0'",
    "  end",
    "  object ProgramFiles: TInstallDirectory",
    "    ArchiveFileType = psContainerArchiveFile",
    "    Container = Install1",
    "    Description = 'Program files'",
    "    DestDirType = psMainInstall",
    "  end",
]
for i in range(1, count):
    name = f"File{i:04d}.txt"
    lines += [
        f"  object File{i:04d}: TInstallFile",
        "    ArchiveFileType = psContainerArchiveFile",
        "    Container = ProgramFiles",
        "    DestDirType = psContainerDestDir",
        f"    DestName = {quoted(name)}",
        f"    FileName = {quoted(name)}",
        f"    IncludeFromDir = {quoted(files_dir)}",
        f"    UniqueID = {i}",
        "  end",
    ]
lines += [
    "  object Uninstaller: TUninstallEXE",
    "    ArchiveFileType = psContainerArchiveFile",
    "    Container = Install1",
    "    DestDirType = psContainerDestDir",
    "    DestName = 'uninstall.exe'",
    "    FileName = 'uninstall.exe'",
    "    IncludeFromDir = 'C:\\Tamberly'",
    "    UniqueID = 0",
    "  end",
]
for name, kind in (("BeforeInstall", None), ("AfterGoodInstall", "dmAfterGoodInstall"),
                   ("AfterBadInstall", "dmAfterBadInstall"), ("DuringCopy", "dmDuringCopyFiles")):
    lines += [f"  object {name}: TDialogManager", "    Container = Install1"]
    if kind:
        lines.append(f"    ManagerType = {kind}")
    lines.append("  end")
for name, cls, manager in (("CopyProgress", "TCopyFileDlg", "DuringCopy"),
                           ("FinishedPage", "TGoodInstallationDlg", "AfterGoodInstall"),
                           ("FailedPage", "TBadInstallationDlg", "AfterBadInstall")):
    lines += [f"  object {name}: {cls}", "    Container = Install1", f"    DialogManager = {manager}", "  end"]
lines.append("end")
text = "\r\n".join(lines) + "\r\n"
try:
    with open(out, newline="") as f:
        if f.read() == text:
            sys.exit(0)  # unchanged: the program is not built again
except FileNotFoundError:
    pass
with open(out, "w", newline="") as f:
    f.write(text)
