; The Windows face's demo inner installer. Like the product's own installer it
; runs silently with /S, installs into the folder given with /D= (the last
; argument, never quoted), and records the installation under the uninstall
; key "salt marsh". What it installs is the demo product, desktop.exe.
;
; CMake passes the defines:
;   TARGET       x86-unicode (a 32-bit installer, as the product ships) or
;                amd64-unicode (the same installer as a 64-bit program)
;   VERSION      the product version, three numbers ("0.18.0")
;   PRODUCT_EXE  the demo product to install as desktop.exe
;   OUTFILE      the installer to write

Unicode true
Target ${TARGET}
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!define PRODUCT "salt marsh"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "CompanyName" "saltmarsh"
VIAddVersionKey /LANG=1033 "LegalCopyright" "saltmarsh"

Page directory
Page instfiles
UninstPage instfiles

Section "salt marsh"
  ClearErrors
  ; No file times in the installer, so that it is the same in every build.
  SetDateSave off
  SetOutPath "$INSTDIR"
  File "/oname=desktop.exe" "${PRODUCT_EXE}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ; A 32-bit installer writes these into the registry's 32-bit view, as the
  ; product's does; the 64-bit build writes the plain path.
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "saltmarsh"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\desktop.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ; Any failure above ends the installer with exit code 2.
  IfErrors 0 +2
    Abort "salt marsh could not be installed into $INSTDIR"
SectionEnd

Section "Uninstall"
  Delete "$INSTDIR\desktop.exe"
  Delete "$INSTDIR\desktop.log"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
