object SelectFolderForm: TSelectFolderForm
  Left = 200
  Top = 110
  BorderIcons = [biSystemMenu]
  BorderStyle = bsDialog
  Caption = 'Select folder in start menu'
  ClientHeight = 368
  ClientWidth = 470
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clBlack
  Font.Height = -11
  Font.Name = 'Arial'
  Font.Style = []
  FormStyle = fsStayOnTop
  Position = poScreenCenter
  Scaled = False
  OnCreate = FormCreate
  OnResize = FormResize
  PixelsPerInch = 96
  TextHeight = 14
  object MainPanel: TPanel
    Left = 0
    Top = 0
    Width = 470
    Height = 368
    Align = alClient
    TabOrder = 0
    object PicturePanel: TPanel
      Left = 1
      Top = 1
      Width = 136
      Height = 314
      Align = alLeft
      TabOrder = 0
      object ThemeBitmap: TImage
        Left = 1
        Top = 1
        Width = 134
        Height = 312
        Align = alClient
        Center = True
      end
    end
    object ButtonPanel: TPanel
      Left = 1
      Top = 315
      Width = 468
      Height = 52
      Align = alBottom
      BevelOuter = bvNone
      TabOrder = 1
      object Bevel1: TBevel
        Left = 0
        Top = 0
        Width = 468
        Height = 9
        Align = alTop
        Shape = bsBottomLine
      end
      object BackBtn: TTranslateBitBtn
        Left = 208
        Top = 15
        Width = 75
        Height = 33
        Caption = '< Previous'
        TabOrder = 0
        OnClick = BackBtnClick
        GLID = 4
      end
      object ProceedBtn: TTranslateBitBtn
        Left = 288
        Top = 15
        Width = 75
        Height = 33
        Caption = 'Next >'
        TabOrder = 0
        OnClick = ProceedBtnClick
        Default = True
        GLID = 5
      end
      object CancelBtn: TTranslateBitBtn
        Left = 368
        Top = 15
        Width = 89
        Height = 33
        Caption = 'Cancel'
        TabOrder = 0
        OnClick = CancelBtnClick
        Cancel = True
        Glyph.Data = {
          36060000424D3606000000000000360000002800000020000000100000000100
          18000000000000060000130B0000130B00000000000000000000008080008080
          0080800080800080800080800080800080800080800080800080800080800080
          8000808000808000808000808000808000808000808000808000808000808000
          8080008080008080008080008080008080008080008080008080008080008080
          0080800080800080800080800080800080800080800080800080800080800080
          80008080008080008080008080008080008080FFFFFFFFFFFF00808000808000
          8080008080008080008080008080008080FFFFFFFFFFFF008080008080008080
          0000C80000C80080800080800080800080800080800080800080800080800000
          C80000C8008080008080008080008080808080808080FFFFFFFFFFFF00808000
          8080008080008080008080008080808080808080FFFFFF008080008080008080
          0000C80000C80000C80080800080800080800080800080800080800000C80000
          C80000C8008080008080008080008080808080808080808080FFFFFFFFFFFF00
          8080008080008080008080808080808080808080008080008080008080008080
          0080800000C80000C80000C80080800080800080800080800000C80000C80000
          C8008080008080008080008080008080008080808080808080808080FFFFFFFF
          FFFF008080008080808080808080808080008080008080008080008080008080
          0080800080800000C80000C80000C80080800080800000C80000C80000C80080
          80008080008080008080008080008080008080008080808080808080808080FF
          FFFFFFFFFF808080808080808080008080008080008080008080008080008080
          0080800080800080800000C80000C80000C80000C80000C80000C80080800080
          8000808000808000808000808000808000808000808000808080808080808080
          8080808080808080808080008080008080008080008080008080008080008080
          0080800080800080800080800000C80000C80000C80000C80080800080800080
          8000808000808000808000808000808000808000808000808000808080808080
          8080808080808080FFFFFF008080008080008080008080008080008080008080
          0080800080800080800080800000C80000C80000C80000C80080800080800080
          8000808000808000808000808000808000808000808000808000808080808080
          8080808080808080FFFFFFFFFFFF008080008080008080008080008080008080
          0080800080800080800000C80000C80000C80000C80000C80000C80080800080
          8000808000808000808000808000808000808000808000808080808080808080
          8080808080808080808080FFFFFFFFFFFF008080008080008080008080008080
          0080800080800000C80000C80000C80080800080800000C80000C80000C80080
          8000808000808000808000808000808000808000808080808080808080808000
          8080008080808080808080808080FFFFFFFFFFFF008080008080008080008080
          0080800000C80000C80000C80080800080800080800080800000C80000C80000
          C800808000808000808000808000808000808080808080808080808000808000
          8080008080008080808080808080808080FFFFFFFFFFFF008080008080008080
          0000C80000C80000C80080800080800080800080800080800080800000C80000
          C80000C800808000808000808000808080808080808080808000808000808000
          8080008080008080008080808080808080808080FFFFFF008080008080008080
          0000C80000C80080800080800080800080800080800080800080800080800000
          C80000C800808000808000808000808080808080808000808000808000808000
          8080008080008080008080008080808080808080008080008080008080008080
          0080800080800080800080800080800080800080800080800080800080800080
          8000808000808000808000808000808000808000808000808000808000808000
          8080008080008080008080008080008080008080008080008080008080008080
          0080800080800080800080800080800080800080800080800080800080800080
          8000808000808000808000808000808000808000808000808000808000808000
          8080008080008080008080008080008080008080008080008080 }
        NumGlyphs = 2
        GLID = 6
      end
    end
    object TextPanel: TPanel
      Left = 137
      Top = 1
      Width = 332
      Height = 314
      Align = alClient
      BevelOuter = bvNone
      BorderWidth = 8
      TabOrder = 2
      object TopDescriptionLabel: TTranslateLabel
        Left = 8
        Top = 8
        Width = 316
        Height = 14
        Align = alTop
        Caption = 'Setup will add program icons to the Program Folder listed below. You may type a new folder name, or select from the E&xisting Folders list.'
        WordWrap = True
        GLID = 41
      end
      object Label1: TLabel
        Left = 8
        Top = 22
        Width = 316
        Height = 18
        Align = alTop
        AutoSize = False
      end
      object ProgramFolders: TTranslateLabel
        Left = 8
        Top = 40
        Width = 316
        Height = 14
        Align = alTop
        Caption = '&Program Folder'
        FocusControl = FolderEdit
        WordWrap = True
        GLID = 42
      end
      object Label2: TLabel
        Left = 8
        Top = 54
        Width = 316
        Height = 7
        Align = alTop
        AutoSize = False
      end
      object FolderPanel: TPanel
        Left = 8
        Top = 61
        Width = 316
        Height = 27
        Align = alTop
        BevelOuter = bvNone
        TabOrder = 0
        object FolderEdit: TEdit
          Left = 0
          Top = 3
          Width = 305
          Height = 22
          TabOrder = 0
        end
      end
      object Label3: TLabel
        Left = 8
        Top = 88
        Width = 316
        Height = 8
        Align = alTop
        AutoSize = False
      end
      object ExistingFolders: TTranslateLabel
        Left = 8
        Top = 96
        Width = 316
        Height = 14
        Align = alTop
        Caption = 'E&xisting Folders'
        FocusControl = FolderListBox
        WordWrap = True
        GLID = 43
      end
      object Label4: TLabel
        Left = 8
        Top = 110
        Width = 316
        Height = 8
        Align = alTop
        AutoSize = False
      end
      object FolderListBox: TListBox
        Left = 8
        Top = 118
        Width = 316
        Height = 188
        Align = alClient
        ItemHeight = 14
        Sorted = True
        TabOrder = 1
        OnClick = FolderListBoxClick
      end
    end
  end
end
