object Instalator: TInstalator
  Caption = 'Zephyr Notes Setup'
  object Install1: TInstall
    DestDir = '\Zephyr Notes'
    DestDirType = psProgramFiles
    Information.CompanyName = 'Zephyr Software'
    Information.ProductName = 'Zephyr Notes'
    Information.Version = '1.0'
  end
  object ProgramFiles: TInstallDirectory
    ArchiveFileType = psContainerArchiveFile
    Container = Install1
    Description = 'Program files'
    DestDirType = psMainInstall
  end
  object NotesProgram: TInstallFile
    ArchiveFileType = psContainerArchiveFile
    Container = ProgramFiles
    DestDirType = psContainerDestDir
    DestName = 'Notes.exe'
    FileName = 'Notes.exe'
    IncludeFromDir = 'C:\Zephyr\Files'
    UniqueID = 1
  end
  object NotesReadme: TInstallFile
    ArchiveFileType = psContainerArchiveFile
    Container = ProgramFiles
    DestDirType = psContainerDestDir
    DestName = 'Readme.txt'
    FileName = 'Readme.txt'
    IncludeFromDir = 'C:\Zephyr\Files'
    UniqueID = 2
  end
  object Uninstaller: TUninstallEXE
    ArchiveFileType = psContainerArchiveFile
    Container = Install1
    DestDirType = psContainerDestDir
    DestName = 'uninstall.exe'
    FileName = 'uninstall.exe'
    IncludeFromDir = 'C:\Tamberly'
    UniqueID = 0
  end
  object Backdrop: TBackdrop
    Tag = -1
    StartColor = 15234048
    object ProductLabel: TRotate3DLabel
      Tag = -1
      Height = 60
      Align = alTop
      Caption = 'Zephyr Notes'
      Font.Color = clNavy
      Font.Height = -35
      Font.Name = 'Arial'
      Font.Style = [fsBold, fsItalic]
      LabelStyle.AShadeLTSet = False
    end
  end
  object ProgramFolder: TMainLinkGroup
    Container = Install1
    DestDir = '\Zephyr Notes'
  end
  object NotesShortcut: TInstallMainLink
    LinkName = 'Zephyr Notes.LNK'
    ObjectLink = NotesProgram
    ObjectLocationType = psObjectLink
  end
  object BeforeInstall: TDialogManager
    Container = Install1
  end
  object AfterGoodInstall: TDialogManager
    Container = Install1
    ManagerType = dmAfterGoodInstall
  end
  object AfterBadInstall: TDialogManager
    Container = Install1
    ManagerType = dmAfterBadInstall
  end
  object DuringCopy: TDialogManager
    Container = Install1
    ManagerType = dmDuringCopyFiles
  end
  object LicencePage: TLicenseDlg
    Container = Install1
    DialogManager = BeforeInstall
    Order = 20
  end
  object CopyProgress: TCopyFileDlg
    Container = Install1
    DialogManager = DuringCopy
  end
  object FinishedPage: TGoodInstallationDlg
    Container = Install1
    DialogManager = AfterGoodInstall
  end
  object FailedPage: TBadInstallationDlg
    Container = Install1
    DialogManager = AfterBadInstall
  end
end
