object Form1: TForm1
  Left = 192
  Top = 107
  BorderIcons = []
  BorderStyle = bsNone
  Caption = 'Quinterel'
  ClientHeight = 25
  ClientWidth = 179
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  Position = poDefault
  OnCreate = FormCreate
  OnShow = FormShow
  PixelsPerInch = 96
  TextHeight = 13
end
