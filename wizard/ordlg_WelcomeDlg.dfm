object WelcomeForm: TWelcomeForm
  Left = 200
  Top = 110
  BorderIcons = [biSystemMenu]
  BorderStyle = bsDialog
  Caption = 'Welcome'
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
      object Label1: TTranslateLabel
        Left = 8
        Top = 18
        Width = 316
        Height = 14
        Align = alTop
        Caption = 'This program will install the software on your computer.'
        WordWrap = True
        GLID = 10
      end
      object Spacer1: TLabel
        Left = 8
        Top = 28
        Width = 316
        Height = 14
        Align = alTop
        AutoSize = False
      end
      object Label2: TTranslateLabel
        Left = 8
        Top = 38
        Width = 316
        Height = 14
        Align = alTop
        Caption = 'It is strongly recommended that you exit all Windows programs before running this setup. If you need to close any programs, click Cancel to quit the setup and then close the programs.'
        WordWrap = True
        GLID = 11
      end
      object Spacer2: TLabel
        Left = 8
        Top = 48
        Width = 316
        Height = 14
        Align = alTop
        AutoSize = False
      end
      object Label3: TTranslateLabel
        Left = 8
        Top = 58
        Width = 316
        Height = 14
        Align = alTop
        Caption = 'Click Next to continue with the installation.'
        WordWrap = True
        GLID = 12
      end
    end
  end
end
