object CopyFileForm: TCopyFileForm
  Left = 200
  Top = 400
  BorderIcons = []
  BorderStyle = bsDialog
  Caption = 'Copying installation files'
  ClientHeight = 119
  ClientWidth = 466
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clBlack
  Font.Height = -11
  Font.Name = 'Arial'
  Font.Style = []
  Scaled = False
  PixelsPerInch = 96
  TextHeight = 14
  object LeftPanel: TPanel
    Left = 0
    Top = 0
    Width = 56
    Height = 119
    Align = alLeft
    BevelOuter = bvNone
    BorderWidth = 10
    TabOrder = 0
    object UnZipImage: TImage
      Left = 10
      Top = 10
      Width = 36
      Height = 37
      Align = alTop
    end
    object TransferBitmap: TImage
      Left = 10
      Top = 10
      Width = 37
      Height = 36
      Visible = False
    end
  end
  object RightPanel: TPanel
    Left = 369
    Top = 0
    Width = 97
    Height = 119
    Align = alRight
    BevelOuter = bvNone
    TabOrder = 1
    object CancelBtn: TTranslateBitBtn
      Left = 4
      Top = 24
      Width = 89
      Height = 25
      Caption = 'Cancel'
      Cancel = True
      NumGlyphs = 2
      TabOrder = 0
      OnClick = CancelBtnClick
      GLID = 6
    end
  end
  object MiddlePanel: TPanel
    Left = 56
    Top = 0
    Width = 313
    Height = 119
    Align = alClient
    BevelOuter = bvNone
    BorderWidth = 5
    TabOrder = 2
    object lblCopyFileHeader: TTranslateLabel
      Left = 5
      Top = 5
      Width = 303
      Height = 14
      Align = alTop
      Caption = 'Processing'
      GLID = 14
    end
    object Spacer1: TLabel
      Left = 5
      Top = 19
      Width = 303
      Height = 3
      Align = alTop
      AutoSize = False
    end
    object FilePanel: TPanel
      Left = 5
      Top = 22
      Width = 303
      Height = 25
      Align = alTop
      BevelOuter = bvLowered
      TabOrder = 0
      object Spacer2: TLabel
        Left = 1
        Top = 1
        Width = 10
        Height = 23
        Align = alLeft
        AutoSize = False
      end
      object Spacer3: TLabel
        Left = 292
        Top = 1
        Width = 10
        Height = 23
        Align = alRight
        AutoSize = False
      end
      object lblCopyingFile: TLabel
        Left = 11
        Top = 1
        Width = 281
        Height = 23
        Align = alClient
        AutoSize = False
        Caption = '---'
        Layout = tlCenter
      end
    end
    object Spacer4: TLabel
      Left = 5
      Top = 47
      Width = 303
      Height = 3
      Align = alTop
      AutoSize = False
    end
    object FileProgressPanel: TPanel
      Left = 5
      Top = 50
      Width = 303
      Height = 32
      Align = alTop
      BevelOuter = bvNone
      TabOrder = 1
      object FileProgressLabel: TTranslateLabel
        Left = 0
        Top = 9
        Width = 120
        Height = 14
        Alignment = taRightJustify
        AutoSize = False
        Caption = 'File progress'
        GLID = 15
      end
      object ProgressBar1: TProgressBar
        Left = 127
        Top = 5
        Width = 176
        Height = 22
        TabOrder = 0
      end
    end
    object TotalProgressPanel: TPanel
      Left = 5
      Top = 82
      Width = 303
      Height = 32
      Align = alTop
      BevelOuter = bvNone
      TabOrder = 2
      object TotalProgressLabel: TTranslateLabel
        Left = 0
        Top = 9
        Width = 120
        Height = 14
        Alignment = taRightJustify
        AutoSize = False
        Caption = 'Total progress'
        GLID = 16
      end
      object ProgressBar2: TProgressBar
        Left = 127
        Top = 5
        Width = 176
        Height = 22
        TabOrder = 0
      end
    end
  end
end
