object InstallStatusForm: TInstallStatusForm
  Left = 200
  Top = 270
  BorderIcons = []
  BorderStyle = bsNone
  ClientHeight = 58
  ClientWidth = 428
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clBlack
  Font.Height = -11
  Font.Name = 'Arial'
  Font.Style = []
  Position = poScreenCenter
  Scaled = False
  PixelsPerInch = 96
  TextHeight = 14
  object pnlBack: TPanel
    Left = 0
    Top = 0
    Width = 428
    Height = 58
    Align = alClient
    TabOrder = 0
    object Image1: TImage
      Left = 1
      Top = 1
      Width = 49
      Height = 56
      Align = alLeft
      Center = True
    end
    object pnlMessage: TPanel
      Left = 50
      Top = 1
      Width = 377
      Height = 56
      Align = alClient
      BevelOuter = bvNone
      BorderWidth = 5
      TabOrder = 0
      object lblMessage: TLabel
        Left = 5
        Top = 5
        Width = 367
        Height = 46
        Align = alClient
        WordWrap = True
      end
    end
  end
end
