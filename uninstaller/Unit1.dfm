object Form1: TForm1
  Left = 200
  Top = 120
  Caption = 'Dezinstalacja'
  ClientHeight = 328
  ClientWidth = 469
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clBlack
  Font.Height = -11
  Font.Name = 'Arial'
  Font.Style = []
  Position = poScreenCenter
  Scaled = False
  OnCreate = FormCreate
  OnDestroy = FormDestroy
  PixelsPerInch = 96
  TextHeight = 14
  object Panel1: TPanel
    Left = 0
    Top = 0
    Width = 469
    Height = 328
    Align = alClient
    TabOrder = 0
    object ThemeBitmap: TImage
      Left = 8
      Top = 8
      Width = 121
      Height = 265
      Stretch = True
    end
    object Bevel1: TBevel
      Left = -3
      Top = 272
      Width = 473
      Height = 9
      Shape = bsBottomLine
    end
    object Label1: TLabel
      Left = 136
      Top = 8
      Width = 268
      Height = 14
      Caption = 'Aby usun'#185#230' program z Twojego komputera, kliknij &Start.'
      WordWrap = True
    end
    object AliasesCB: TCheckBox
      Left = 144
      Top = 72
      Width = 17
      Height = 17
      Enabled = False
      TabOrder = 0
      Visible = False
    end
    object lblAliases: TLabel
      Left = 168
      Top = 72
      Width = 100
      Height = 14
      Caption = ' Aliasy'
    end
    object ActiveXCB: TCheckBox
      Left = 144
      Top = 102
      Width = 17
      Height = 17
      Enabled = False
      TabOrder = 0
      Visible = False
    end
    object lblActiveX: TLabel
      Left = 168
      Top = 102
      Width = 100
      Height = 14
      Caption = ' Sk'#179'adniki ActiveX/OCX'
    end
    object FilesCB: TCheckBox
      Left = 144
      Top = 133
      Width = 17
      Height = 17
      Enabled = False
      TabOrder = 0
      Visible = False
    end
    object lblFiles: TLabel
      Left = 168
      Top = 133
      Width = 100
      Height = 14
      Caption = ' Pliki'
    end
    object INIFilesCB: TCheckBox
      Left = 144
      Top = 163
      Width = 17
      Height = 17
      Enabled = False
      TabOrder = 0
      Visible = False
    end
    object Label2: TLabel
      Left = 168
      Top = 163
      Width = 100
      Height = 14
      Caption = ' Wpisy do plik'#243'w INI'
    end
    object BDECB: TCheckBox
      Left = 144
      Top = 192
      Width = 17
      Height = 17
      Enabled = False
      TabOrder = 0
      Visible = False
    end
    object Label4: TLabel
      Left = 168
      Top = 192
      Width = 100
      Height = 14
      Caption = ' BDE'
    end
    object RegistryCB: TCheckBox
      Left = 144
      Top = 218
      Width = 17
      Height = 17
      Enabled = False
      TabOrder = 0
      Visible = False
    end
    object Label3: TLabel
      Left = 168
      Top = 218
      Width = 100
      Height = 14
      Caption = ' Wpisy do rejestru'
    end
    object ProgressBar1: TProgressBar
      Left = 144
      Top = 248
      Width = 313
      Height = 16
      Min = 0
      Max = 100
      TabOrder = 1
      Visible = False
    end
    object StartBtn: TButton
      Left = 248
      Top = 288
      Width = 105
      Height = 33
      Caption = '&Start'
      TabOrder = 2
      OnClick = StartBtnClick
    end
    object CloseBtn: TButton
      Left = 368
      Top = 288
      Width = 89
      Height = 33
      Caption = '&Zamknij'
      ModalResult = 1
      TabOrder = 3
      OnClick = CloseBtnClick
    end
  end
end
