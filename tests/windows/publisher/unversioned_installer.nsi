; A publisher's own small NSIS script, as most are written: no version
; resource (no VIProductVersion). It installs one file into the /D= folder.
; The build is given its product version with -DSLM_PRODUCT_VERSION.
;   OUTFILE  the installer to write
Unicode true
Target amd64-unicode
RequestExecutionLevel admin

Name "Heron Works"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Heron Works"

Section
  SetOutPath "$INSTDIR"
  FileOpen $0 "$INSTDIR\heron.txt" w
  FileWrite $0 "Heron Works was installed here"
  FileClose $0
SectionEnd
