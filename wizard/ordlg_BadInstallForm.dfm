object BadInstallForm: TBadInstallForm
  Left = 200
  Top = 110
  BorderIcons = [biSystemMenu]
  BorderStyle = bsDialog
  Caption = 'Setup incomplete'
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
  OnClose = FinalPageClose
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
        Left = 304
        Top = 15
        Width = 75
        Height = 33
        Caption = '< Previous'
        TabOrder = 0
        OnClick = BackBtnClick
        GLID = 4
      end
      object ProceedBtn: TTranslateBitBtn
        Left = 384
        Top = 15
        Width = 75
        Height = 33
        Caption = 'Next >'
        TabOrder = 0
        OnClick = ProceedBtnClick
        GLID = 5
      end
      object FinishBtn: TTranslateBitBtn
        Left = 384
        Top = 15
        Width = 75
        Height = 33
        Caption = 'Finish'
        TabOrder = 0
        OnClick = ProceedBtnClick
        GLID = 72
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
      object TopLabel: TTranslateLabel
        Left = 8
        Top = 18
        Width = 316
        Height = 14
        Align = alTop
        Caption = 'This software has not been properly installed and will not work correctly if you try to use it.'
        WordWrap = True
        GLID = 60
      end
    end
  end
end
