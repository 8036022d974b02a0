object SelectDestinationForm: TSelectDestinationForm
  Left = 200
  Top = 110
  BorderStyle = bsDialog
  Caption = 'Choose Destination Location'
  ClientHeight = 368
  ClientWidth = 470
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clBlack
  Font.Height = -11
  Font.Name = 'Arial'
  Font.Style = []
  Position = poScreenCenter
  Scaled = False
  OnCreate = FormCreate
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
      BorderWidth = 5
      TabOrder = 2
      object lblText1: TTranslateLabel
        Left = 5
        Top = 5
        Width = 322
        Height = 14
        Align = alTop
        Caption = 'Which directory do you want to install this program into?'
        WordWrap = True
        GLID = 85
      end
      object Panel1: TPanel
        Left = 5
        Top = 19
        Width = 322
        Height = 4
        Align = alTop
        BevelOuter = bvNone
      end
      object lblText2: TTranslateLabel
        Left = 5
        Top = 23
        Width = 322
        Height = 14
        Align = alTop
        Caption = 'To install to the directory displayed below, click Next.'
        WordWrap = True
        GLID = 86
      end
      object Panel2: TPanel
        Left = 5
        Top = 37
        Width = 322
        Height = 4
        Align = alTop
        BevelOuter = bvNone
      end
      object lblText3: TTranslateLabel
        Left = 5
        Top = 41
        Width = 322
        Height = 14
        Align = alTop
        Caption = 'To install to a different directory, click Browse and select another directory.'
        WordWrap = True
        GLID = 87
      end
      object Label1: TLabel
        Left = 5
        Top = 242
        Width = 322
        Height = 14
        Align = alBottom
        AutoSize = False
      end
      object gbDirectory: TGroupBox
        Left = 5
        Top = 256
        Width = 322
        Height = 53
        Align = alBottom
        Caption = 'Destination Directory'
        TabOrder = 0
        object edDestDir: TEdit
          Left = 8
          Top = 20
          Width = 209
          Height = 22
          TabOrder = 0
          Text = 'eddestdir'
          OnChange = edDestDirChange
        end
        object BrowseBtn: TTranslateBitBtn
          Left = 224
          Top = 19
          Width = 89
          Height = 25
          Caption = '&Browse'
          TabOrder = 1
          OnClick = BrowseBtnClick
          GLID = 26
        end
      end
    end
  end
end
