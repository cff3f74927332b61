; The Pralix installer: the program folder under Program Files, a Start-menu
; shortcut, an uninstaller, and an entry in "Programs and Features".
; makensis -DVERSION=x.y.z -DSOURCE_DIR=<program folder> -DOUTFILE=<setup.exe> [-DARCH=i686|x86_64]

Unicode true
!ifndef ARCH
  !define ARCH x86_64
!endif
!if "${ARCH}" == "i686"
  ; The 32-bit program and a 32-bit installer: both run on 32-bit Windows
  ; and, through WOW64, on 64-bit Windows.
  Target x86-unicode
!else
  ; A 64-bit installer for the 64-bit program: it runs where the program
  ; runs (and under a 64-bit-only Wine).
  Target amd64-unicode
!endif
!include "MUI2.nsh"
!include "x64.nsh"

!define PRODUCT "Pralix"
!define PUBLISHER "Dexu"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Pralix"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
; On 64-bit Windows the program goes where the 64-bit build went, Program
; Files and the 64-bit registry view, so that an update replaces an earlier
; installation in place (one folder, one entry in Programs and Features)
; whichever build it came from; on 32-bit Windows $PROGRAMFILES64 is
; $PROGRAMFILES.  .onInit picks the view before reading the earlier place.
InstallDir "$PROGRAMFILES64\${PRODUCT}"
RequestExecutionLevel admin
SetCompressor /SOLID lzma

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey "LegalCopyright" "${PUBLISHER}"

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Serbian"

; The 64-bit registry view on 64-bit Windows, for the installer's own
; entries and for finding an earlier installation; $INSTDIR stays as /D=
; gave it.
!macro UseNativeRegistryView
  !if "${ARCH}" == "i686"
    ${If} ${RunningX64}
      SetRegView 64
    ${EndIf}
  !else
    SetRegView 64
  !endif
!macroend

Function .onInit
  !insertmacro UseNativeRegistryView
  ${If} $INSTDIR == "$PROGRAMFILES64\${PRODUCT}"
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 != ""
      StrCpy $INSTDIR $0
    ${EndIf}
  ${EndIf}
FunctionEnd

Function un.onInit
  !insertmacro UseNativeRegistryView
FunctionEnd

Section "Pralix"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  ; The other build's own gcc runtime DLL, left by an earlier installation.
  Delete "$INSTDIR\libgcc_s_seh-1.dll"
  Delete "$INSTDIR\libgcc_s_dw2-1.dll"
  File /r "${SOURCE_DIR}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ; The tool writes its logs to its working folder, and Program Files is not
  ; writable for the shop's users: the shortcut starts it in a folder of its
  ; own under ProgramData that every user may write to.
  CreateDirectory "$APPDATA\${PRODUCT}"
  nsExec::Exec 'icacls "$APPDATA\${PRODUCT}" /grant *S-1-5-32-545:(OI)(CI)M'
  Pop $0
  SetOutPath "$APPDATA\${PRODUCT}"
  CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\pralix.exe"
  SetOutPath "$INSTDIR"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\pralix.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  ; Only what the installer put there: the logs in ProgramData\Pralix
  ; (Pralix_log.txt and the others) are the shop's and stay.
  Delete "$INSTDIR\pralix.exe"
  Delete "$INSTDIR\pralix-cli.exe"
  Delete "$INSTDIR\*.dll"
  Delete "$INSTDIR\README.txt"
  RMDir /r "$INSTDIR\platforms"
  RMDir /r "$INSTDIR\styles"
  RMDir /r "$INSTDIR\tls"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
