; The Windows installer: the program and tamrinctl in Program Files, a Start
; Menu shortcut, an uninstaller and its entry among the installed apps.
; makensis -DVERSION=... -DBUILD=<build folder> -DSOURCE=<source folder> -DOUTFILE=... installer.nsi
; Silent with /S, both ways. The uninstaller leaves the user's settings
; (%APPDATA%\Vantrel) alone.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "x64.nsh"

!define PRODUCT "Tamrin Mirovel"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\TamrinMirovel"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Vantrel"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "CompanyName" "Vantrel"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} installer"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright 2026 Vantrel"

!define MUI_ICON "${BUILD}\generated\tamrin-mirovel.ico"
!define MUI_UNICON "${BUILD}\generated\tamrin-mirovel.ico"
!insertmacro MUI_PAGE_LICENSE "${SOURCE}\LICENSE"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Function un.onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Section "Tamrin Mirovel"
    SetOutPath "$INSTDIR"
    File "${BUILD}\tamrin-mirovel.exe"
    File "${BUILD}\tamrinctl.exe"
    ; The panel's typeface, read from beside the program, and its licence.
    File "${BUILD}\LiberationSans-Regular.ttf"
    File "${BUILD}\LiberationSans-Bold.ttf"
    File "${BUILD}\LiberationSans-Italic.ttf"
    File "${BUILD}\LiberationSans-BoldItalic.ttf"
    File "${BUILD}\LiberationSans-LICENSE.txt"
    File /oname=LICENSE.txt "${SOURCE}\LICENSE"

    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\tamrin-mirovel.exe" "" "$INSTDIR\tamrin-mirovel.exe" 0

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Vantrel"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tamrin-mirovel.exe,0"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1

    ; In KiB, as the list of installed apps reads it.
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    IntFmt $0 "0x%08X" $0
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

Section "Uninstall"
    Delete "$INSTDIR\tamrin-mirovel.exe"
    Delete "$INSTDIR\tamrinctl.exe"
    Delete "$INSTDIR\LiberationSans-Regular.ttf"
    Delete "$INSTDIR\LiberationSans-Bold.ttf"
    Delete "$INSTDIR\LiberationSans-Italic.ttf"
    Delete "$INSTDIR\LiberationSans-BoldItalic.ttf"
    Delete "$INSTDIR\LiberationSans-LICENSE.txt"
    Delete "$INSTDIR\LICENSE.txt"
    Delete "$INSTDIR\uninstall.exe"
    RMDir "$INSTDIR"

    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    ; The settings in %APPDATA%\Vantrel are the user's: they stay.
SectionEnd
