; SANVEL's Windows installer (NSIS 3, Unicode; built by scripts/windows_setup.sh).
;
; It finds the Firebird servers that the Firebird installer recorded in the
; registry (both views) plus one folder the administrator names, tells each
; server's architecture from the PE header of its own fbclient.dll or server
; executable, and installs the DLL of that architecture: sanvel_udr.dll into
; plugins\udr by default, SANVEL.dll into UDF\ on request, and with consent
; "UdfAccess = Restrict UDF" in firebird.conf (a backup beside it). The SQL
; scripts and the guides go into its own folder with the uninstaller.
;
; A server's files change all together or not at all: the new files are
; written beside the old ones (*.sanvel-new), then each old file is renamed
; aside (*.sanvel-old) and the new one into its place; a failed rename puts
; back what was moved. A DLL that a running server has loaded cannot be
; opened for writing: such a server is left as it is until it is stopped.
;
; installed.ini in the installer's folder lists what went into each server;
; the uninstaller removes exactly that and puts back a firebird.conf it
; changed, unless the file has changed since.
;
; Command line: /S silent, /LEGACY, /ALLOWUDF, /SERVER=folder (see the
; README). Exit code 0: installed into every usable server; 2: a server was
; left as it was (DLL in use, a file not written) or no server got SANVEL.
;
; makensis -INPUTCHARSET UTF8 -DVERSION=x.y.z -DSTAGE=folder -DOUTFILE=setup.exe
; STAGE: x86\ and x64\ (both DLLs each), sql\, README.md, README.ru.md, INSTALL.txt.

Unicode true
!ifndef VERSION | STAGE | OUTFILE
  !error "define VERSION, STAGE and OUTFILE"
!endif

!define PRODUCT "SANVEL"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\SANVEL"
!define INSTANCES_KEY "SOFTWARE\Firebird Project\Firebird Server\Instances"
!define NEW ".sanvel-new"
!define OLD ".sanvel-old"
!define BACKUP ".sanvel-backup"
; Comments written into firebird.conf, in English: the file is read in the
; system's ANSI code page.
!define CONF_WAS "SANVEL installer: the legacy functions from the UDF folder; it was"
!define CONF_ADDED "SANVEL installer: the legacy functions from the UDF folder"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\SANVEL"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
ManifestSupportedOS all
ShowInstDetails show
ShowUninstDetails show
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} ${VERSION} for Firebird"
VIAddVersionKey /LANG=0 "LegalCopyright" "SANVEL developers"

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include nsDialogs.nsh
!include Sections.nsh

!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_NOAUTOCLOSE
!define MUI_UNFINISHPAGE_NOAUTOCLOSE
!define MUI_LANGDLL_REGISTRY_ROOT HKLM
!define MUI_LANGDLL_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MUI_LANGDLL_REGISTRY_VALUENAME "Language"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_COMPONENTS
Page custom ServersPage ServersPageLeave
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"
!insertmacro MUI_LANGUAGE "Russian"

!include "windows-setup-strings.nsh"

Var Servers         ; $PLUGINSDIR\servers.ini: the servers found, one section each
Var Plan            ; $PLUGINSDIR\plan.ini: the files of the server being installed
Var List            ; installed.ini: what went into each server
Var Log             ; the report file
Var Failed          ; 1 once a server was left as it was
Var Installed       ; how many servers got SANVEL in this run
Var ServerOption    ; /SERVER=folder
Var OtherFolder     ; the folder field of the servers page
Var OtherField
Var Checkboxes      ; "index:hwnd " pairs of the servers page
Var Found           ; 1 once the servers were looked for

Section "!$(SecUdrName)" SecUdr
  SectionIn RO
SectionEnd
Section /o "$(SecLegacyName)" SecLegacy
SectionEnd
Section /o "$(SecAllowUdfName)" SecAllowUdf
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecUdr} $(SecUdrText)
  !insertmacro MUI_DESCRIPTION_TEXT ${SecLegacy} $(SecLegacyText)
  !insertmacro MUI_DESCRIPTION_TEXT ${SecAllowUdf} $(SecAllowUdfText)
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; ---------------------------------------------------------------------------
; Helpers shared by the installer and the uninstaller.

!macro SharedFunctions UN

; Appends a line to the report and to the details list.
Function ${UN}Report
  Exch $0
  Push $1
  DetailPrint "$0"
  ${If} $Log != ""
    ClearErrors
    ${If} ${FileExists} "$Log"
      FileOpen $1 "$Log" a
      FileSeek $1 0 END
    ${Else}
      FileOpen $1 "$Log" w
      FileWriteWord $1 0xFEFF  ; UTF-16 byte order mark
    ${EndIf}
    ${IfNot} ${Errors}
      FileWriteUTF16LE $1 "$0$\r$\n"
      FileClose $1
    ${EndIf}
  ${EndIf}
  Pop $1
  Pop $0
FunctionEnd

; "1" when the file exists and cannot be opened for writing with nobody
; else sharing it, which is how Windows guards a loaded DLL; otherwise "0".
; The Windows error code is left in $R9.
Function ${UN}InUse
  Exch $0
  Push $1
  StrCpy $R9 0
  ${If} ${FileExists} "$0"
    System::Call 'kernel32::CreateFileW(w r0, i 0x40000000, i 0, p 0, i 3, i 0x80, p 0) p.r1 ?e'
    Pop $R9
    ${If} $1 == -1
      StrCpy $0 1
    ${Else}
      System::Call 'kernel32::CloseHandle(p r1)'
      StrCpy $0 0
    ${EndIf}
  ${Else}
    StrCpy $0 0
  ${EndIf}
  Pop $1
  Exch $0
FunctionEnd

; Waits until neither of two DLLs (paths, "" for none) is loaded: "1" when
; both are free, "0" when the administrator gave up or in silent mode.
Function ${UN}WaitUntilFree
  Exch $2  ; second DLL
  Exch
  Exch $1  ; first DLL
  Push $0
  Push $3
  Push $4
  ${Do}
    StrCpy $3 ""
    ${If} $1 != ""
      Push $1
      Call ${UN}InUse
      Pop $4
      ${If} $4 == 1
        StrCpy $3 $1
      ${EndIf}
    ${EndIf}
    ${If} $3 == ""
    ${AndIf} $2 != ""
      Push $2
      Call ${UN}InUse
      Pop $4
      ${If} $4 == 1
        StrCpy $3 $2
      ${EndIf}
    ${EndIf}
    ${If} $3 == ""
      StrCpy $0 1
      ${Break}
    ${EndIf}
    Push "$(InUse) $3 (error $R9)"
    Call ${UN}Report
    ${If} ${Silent}
      StrCpy $0 0
      ${Break}
    ${EndIf}
    ${IfNot} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(InUseAsk)$\r$\n$\r$\n$3" IDRETRY`
      StrCpy $0 0
      ${Break}
    ${EndIf}
  ${Loop}
  Pop $4
  Pop $3
  Exch $0   ; the answer on the stack, $0 back
  Exch 2
  Pop $2
  Pop $1
FunctionEnd

; Puts the file at $0 aside as $0${OLD} (if it exists) and $0${NEW} in its
; place. $1: "1" when an old file was put aside. Error flag on failure,
; with the old file back in place.
Function ${UN}SwapIn
  StrCpy $1 0
  Delete "$0${OLD}"
  ClearErrors
  ${If} ${FileExists} "$0"
    Rename "$0" "$0${OLD}"
    ${If} ${Errors}  ; the test clears the flag: set it again for the caller
      SetErrors
      Return
    ${EndIf}
    StrCpy $1 1
  ${EndIf}
  Rename "$0${NEW}" "$0"
  ${If} ${Errors}
    ${If} $1 == 1
      Rename "$0${OLD}" "$0"
    ${EndIf}
    SetErrors
  ${EndIf}
FunctionEnd

!macroend
!insertmacro SharedFunctions ""
!insertmacro SharedFunctions "un."

; Starts the INI file $0 as UTF-16 when it does not exist, so that the
; profile functions keep the texts and paths in it whole (in an ANSI file a
; Cyrillic folder name would not survive an English Windows).
Function MakeUnicodeIni
  Push $1
  ${IfNot} ${FileExists} "$0"
    FileOpen $1 "$0" w
    FileWriteWord $1 0xFEFF
    FileClose $1
  ${EndIf}
  Pop $1
FunctionEnd

; ---------------------------------------------------------------------------
; Finding the servers.

; The architecture that a PE file's header names: x86, x64, arm64, or ""
; when the file is no PE image.
Function ReadMachine
  Exch $0
  Push $1
  Push $2
  Push $3
  Push $4
  Push $5
  ClearErrors
  FileOpen $1 "$0" r
  StrCpy $0 ""
  ${IfNot} ${Errors}
    FileReadByte $1 $2
    FileReadByte $1 $3
    ${If} $2 = 77  ; "MZ"
    ${AndIf} $3 = 90
      FileSeek $1 0x3C SET
      FileReadByte $1 $2
      FileReadByte $1 $3
      FileReadByte $1 $4
      FileReadByte $1 $5
      IntOp $3 $3 << 8
      IntOp $4 $4 << 16
      IntOp $5 $5 << 24
      IntOp $2 $2 | $3
      IntOp $2 $2 | $4
      IntOp $2 $2 | $5
      FileSeek $1 $2 SET
      FileReadByte $1 $2
      FileReadByte $1 $3
      FileReadByte $1 $4
      FileReadByte $1 $5
      ${If} $2 = 80  ; "PE\0\0"
      ${AndIf} $3 = 69
      ${AndIf} $4 = 0
      ${AndIf} $5 = 0
        FileReadByte $1 $2
        FileReadByte $1 $3
        IntOp $3 $3 << 8
        IntOp $2 $2 | $3
        ${If} $2 = 0x014C
          StrCpy $0 x86
        ${ElseIf} $2 = 0x8664
          StrCpy $0 x64
        ${ElseIf} $2 = 0xAA64
          StrCpy $0 arm64
        ${Else}
          StrCpy $0 "machine $2"
        ${EndIf}
      ${EndIf}
    ${EndIf}
    FileClose $1
  ${EndIf}
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
  Exch $0
FunctionEnd

; Fills in a found server's Arch, Version and Problem (servers.ini section
; $0) from its folder.
Function DescribeServer
  Push $1
  Push $2
  Push $3
  Push $4
  Push $5
  ReadINIStr $1 "$Servers" "$0" Folder
  StrCpy $3 ""
  ${If} ${FileExists} "$1\*.*"
    ${If} ${FileExists} "$1\fbclient.dll"
      StrCpy $2 "$1\fbclient.dll"
    ${ElseIf} ${FileExists} "$1\firebird.exe"
      StrCpy $2 "$1\firebird.exe"
    ${ElseIf} ${FileExists} "$1\bin\fbclient.dll"
      StrCpy $3 "$(ProblemOld)"
    ${Else}
      StrCpy $3 "$(ProblemNoFirebird)"
    ${EndIf}
  ${Else}
    StrCpy $3 "$(ProblemMissing)"
  ${EndIf}
  ${If} $3 == ""
    Push $2
    Call ReadMachine
    Pop $4
    WriteINIStr "$Servers" "$0" Arch "$4"
    ${If} $4 == ""
      StrCpy $3 "$(ProblemNoArch) $2"
    ${ElseIf} $4 != x86
    ${AndIf} $4 != x64
      StrCpy $3 "$(ProblemArch) $4"
    ${EndIf}
    ClearErrors
    GetDllVersion "$2" $4 $5
    ${If} ${Errors}
      WriteINIStr "$Servers" "$0" Version "?"
    ${Else}
      IntOp $R0 $4 >> 16
      IntOp $R1 $4 & 0xFFFF
      IntOp $R2 $5 >> 16
      IntOp $R3 $5 & 0xFFFF
      WriteINIStr "$Servers" "$0" Version "$R0.$R1.$R2.$R3"
      ${If} $R0 < 3
      ${AndIf} $3 == ""
        StrCpy $3 "$(ProblemOld)"
      ${EndIf}
    ${EndIf}
  ${EndIf}
  WriteINIStr "$Servers" "$0" Problem "$3"
  ${If} $3 == ""
    WriteINIStr "$Servers" "$0" Selected 1
  ${Else}
    WriteINIStr "$Servers" "$0" Selected 0
  ${EndIf}
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
FunctionEnd

; Adds a server folder (trailing backslashes dropped) with where it was
; found, unless it is there already. Leaves its section name in $0.
Function AddServer
  Exch $1  ; where it was found
  Exch
  Exch $0  ; folder
  Push $2
  Push $3
  Push $4
  ${Do}
    StrCpy $2 "$0" 1 -1
    ${If} $2 != "\"
    ${OrIf} $0 == ""
      ${Break}
    ${EndIf}
    StrCpy $0 "$0" -1
  ${Loop}
  ReadINIStr $3 "$Servers" Servers Count
  ${If} $3 == ""
    StrCpy $3 0
  ${EndIf}
  StrCpy $4 ""
  ${For} $2 1 $3
    ReadINIStr $4 "$Servers" "Server$2" Folder
    ${If} $4 == $0  ; StrCmp is case-insensitive, as Windows paths are
      StrCpy $4 "Server$2"
      ${Break}
    ${EndIf}
    StrCpy $4 ""
  ${Next}
  ${If} $4 == ""
    IntOp $3 $3 + 1
    WriteINIStr "$Servers" Servers Count $3
    StrCpy $4 "Server$3"
    WriteINIStr "$Servers" "$4" Folder "$0"
    WriteINIStr "$Servers" "$4" Origin "$1"
    StrCpy $0 $4
    Call DescribeServer
  ${EndIf}
  StrCpy $0 $4
  Pop $4
  Pop $3
  Pop $2
  Exch $0  ; the section on the stack, $0 back
  Exch
  Pop $1
FunctionEnd

; Every instance recorded in one registry view.
!macro AddRecordedServers VIEW
  SetRegView ${VIEW}
  StrCpy $5 0
  ${Do}
    ClearErrors
    EnumRegValue $6 HKLM "${INSTANCES_KEY}" $5
    ${If} ${Errors}
    ${OrIf} $6 == ""
      ${Break}
    ${EndIf}
    ReadRegStr $7 HKLM "${INSTANCES_KEY}" "$6"
    ${If} $7 != ""
      Push $7
      Push "$(Recorded${VIEW}) $6"
      Call AddServer
      Pop $0
    ${EndIf}
    IntOp $5 $5 + 1
  ${Loop}
  SetRegView default
!macroend

; Once, after .onInit: its language strings are the chosen language's only then.
Function FindServers
  ${If} $Found == 1
    Return
  ${EndIf}
  StrCpy $Found 1
  ${If} $ServerOption != ""
    Push $ServerOption
    Push "/SERVER"
    Call AddServer
    Pop $0
  ${Else}
    !insertmacro AddRecordedServers 64
    !insertmacro AddRecordedServers 32
  ${EndIf}
FunctionEnd

; "Firebird 5.0.4.1, 64-bit: C:\...\" for server section $0, in $1.
Function ServerLabel
  Push $2
  Push $3
  ReadINIStr $1 "$Servers" "$0" Folder
  ReadINIStr $2 "$Servers" "$0" Version
  ReadINIStr $3 "$Servers" "$0" Arch
  ${If} $3 == x86
    StrCpy $3 "$(Bits32)"
  ${ElseIf} $3 == x64
    StrCpy $3 "$(Bits64)"
  ${ElseIf} $3 == ""
    StrCpy $3 "?"
  ${EndIf}
  ${If} $2 == ""
  ${AndIf} $3 == "?"
    StrCpy $1 "$1\"  ; no Firebird found there
  ${Else}
    ${If} $2 == ""
      StrCpy $2 "?"
    ${EndIf}
    StrCpy $1 "Firebird $2, $3: $1\"
  ${EndIf}
  Pop $3
  Pop $2
FunctionEnd

Function .onInit
  !insertmacro MUI_LANGDLL_DISPLAY
  InitPluginsDir
  StrCpy $Servers "$PLUGINSDIR\servers.ini"
  StrCpy $Plan "$PLUGINSDIR\plan.ini"
  StrCpy $0 $Servers
  Call MakeUnicodeIni
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} "$0" "/LEGACY" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecLegacy}
  ${EndIf}
  ClearErrors
  ${GetOptions} "$0" "/ALLOWUDF" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecAllowUdf}
  ${EndIf}
  ClearErrors
  ${GetOptions} "$0" "/SERVER=" $1
  ${IfNot} ${Errors}
    StrCpy $ServerOption $1
  ${EndIf}
FunctionEnd

; ---------------------------------------------------------------------------
; The servers page: one box per server found, and a folder of one's own.

Function ServersPage
  !insertmacro MUI_HEADER_TEXT "$(ServersTitle)" "$(ServersSubtitle)"
  Call FindServers
  nsDialogs::Create 1018
  Pop $9
  ReadINIStr $8 "$Servers" Servers Count
  ${If} $8 == ""
    StrCpy $8 0
  ${EndIf}
  ${If} $8 = 0
    ${NSD_CreateLabel} 0 0 100% 12u "$(NoServersRecorded)"
    Pop $7
  ${EndIf}
  StrCpy $Checkboxes ""
  StrCpy $6 0
  ${For} $5 1 $8
    ${If} $5 > 7  ; no room on the page: what is not shown is not installed into
      WriteINIStr "$Servers" "Server$5" Selected 0
      ${Continue}
    ${EndIf}
    StrCpy $0 "Server$5"
    Call ServerLabel
    ReadINIStr $2 "$Servers" "$0" Problem
    ${If} $2 != ""
      StrCpy $1 "$1 ($2)"
    ${EndIf}
    ${NSD_CreateCheckbox} 0 "$6u" 100% 12u "$1"
    Pop $7
    ReadINIStr $3 "$Servers" "$0" Selected
    ${If} $3 == 1
      ${NSD_Check} $7
    ${EndIf}
    ${If} $2 != ""
      EnableWindow $7 0
    ${EndIf}
    StrCpy $Checkboxes "$Checkboxes$5:$7 "
    IntOp $6 $6 + 14
  ${Next}
  ${NSD_CreateLabel} 0 100u 100% 10u "$(OtherFolder)"
  Pop $7
  ${NSD_CreateDirRequest} 0 112u 80% 12u "$OtherFolder"
  Pop $OtherField
  ${NSD_CreateBrowseButton} 82% 111u 18% 14u "$(Browse)"
  Pop $7
  ${NSD_OnClick} $7 BrowseOtherFolder
  nsDialogs::Show
FunctionEnd

Function BrowseOtherFolder
  Pop $0
  ${NSD_GetText} $OtherField $1
  nsDialogs::SelectFolderDialog "$(OtherFolder)" "$1"
  Pop $1
  ${If} $1 != error
    ${NSD_SetText} $OtherField $1
  ${EndIf}
FunctionEnd

Function ServersPageLeave
  ; the boxes: "index:hwnd " pairs
  StrCpy $4 $Checkboxes
  ${Do}
    ${If} $4 == ""
      ${Break}
    ${EndIf}
    StrCpy $5 0
    ${Do}  ; find the next space
      StrCpy $6 $4 1 $5
      ${If} $6 == " "
        ${Break}
      ${EndIf}
      IntOp $5 $5 + 1
    ${Loop}
    StrCpy $6 $4 $5  ; "index:hwnd"
    IntOp $5 $5 + 1
    StrCpy $4 $4 "" $5
    StrCpy $7 0
    ${Do}
      StrCpy $8 $6 1 $7
      ${If} $8 == ":"
        ${Break}
      ${EndIf}
      IntOp $7 $7 + 1
    ${Loop}
    StrCpy $8 $6 $7
    IntOp $7 $7 + 1
    StrCpy $9 $6 "" $7
    ${NSD_GetState} $9 $1
    ${If} $1 == ${BST_CHECKED}
      WriteINIStr "$Servers" "Server$8" Selected 1
    ${Else}
      WriteINIStr "$Servers" "Server$8" Selected 0
    ${EndIf}
  ${Loop}
  ${NSD_GetText} $OtherField $OtherFolder
  ${If} $OtherFolder != ""
    Push $OtherFolder
    Push "$(ChosenFolder)"
    Call AddServer
    Pop $0
    ReadINIStr $2 "$Servers" "$0" Problem
    ${If} $2 != ""
      MessageBox MB_OK|MB_ICONEXCLAMATION "$OtherFolder: $2"
      Abort
    ${EndIf}
    WriteINIStr "$Servers" "$0" Selected 1
  ${EndIf}
FunctionEnd

; ---------------------------------------------------------------------------
; firebird.conf

; Writes $0\firebird.conf${NEW}: the server's firebird.conf with UdfAccess
; allowing the UDF folder. $1 on return: "changed" (the file written),
; "allowed" (it allows the folder already), "full" (UdfAccess = Full, left
; alone) or "missing" (no firebird.conf).
Function WriteAllowingConf
  Push $2
  Push $3
  Push $4
  Push $5
  Push $6
  Push $7
  ${IfNot} ${FileExists} "$0\firebird.conf"
    StrCpy $1 missing
    Goto done
  ${EndIf}
  StrCpy $1 ""  ; no UdfAccess setting seen yet
  StrCpy $7 ""  ; the last line read, to see whether it ended
  FileOpen $2 "$0\firebird.conf" r
  FileOpen $3 "$0\firebird.conf${NEW}" w
  ${Do}
    ClearErrors
    FileRead $2 $4
    ${If} ${Errors}
      ${Break}
    ${EndIf}
    StrCpy $7 $4
    ; the line without its leading blanks
    StrCpy $5 $4
    ${Do}
      StrCpy $6 $5 1
      ${If} $6 != " "
      ${AndIf} $6 != "$\t"
        ${Break}
      ${EndIf}
      StrCpy $5 $5 "" 1
    ${Loop}
    StrCpy $6 $5 9
    ${If} $6 == "UdfAccess"
      StrCpy $5 $5 "" 9
      Push $5
      Call UdfAccessValue
      Pop $5
      StrCpy $6 $5 8
      ${If} $5 == "#"  ; another name that starts so
        FileWrite $3 $4
      ${ElseIf} $6 == "Restrict"
        StrCpy $6 $5 "" 8
        Push $6
        Call ListHasUdf
        Pop $6
        ${If} $6 == 1
          StrCpy $1 allowed
          FileWrite $3 $4
        ${Else}
          FileWrite $3 "# ${CONF_WAS} $5$\r$\n"
          FileWrite $3 "UdfAccess = $5;UDF$\r$\n"
          StrCpy $1 written
        ${EndIf}
      ${ElseIf} $5 == "Full"
        StrCpy $1 full
        FileWrite $3 $4
      ${Else}
        FileWrite $3 "# ${CONF_WAS} $5$\r$\n"
        FileWrite $3 "UdfAccess = Restrict UDF$\r$\n"
        StrCpy $1 written
      ${EndIf}
    ${Else}
      FileWrite $3 $4
    ${EndIf}
  ${Loop}
  ${If} $1 == ""  ; no UdfAccess setting: one at the end
    StrCpy $6 $7 1 -1
    ${If} $7 != ""
    ${AndIf} $6 != "$\n"
      FileWrite $3 "$\r$\n"
    ${EndIf}
    FileWrite $3 "$\r$\n# ${CONF_ADDED}$\r$\nUdfAccess = Restrict UDF$\r$\n"
    StrCpy $1 changed
  ${ElseIf} $1 == written
    StrCpy $1 changed
  ${EndIf}
  FileClose $2
  FileClose $3
  ${If} $1 != changed
    Delete "$0\firebird.conf${NEW}"
  ${EndIf}
done:
  Pop $7
  Pop $6
  Pop $5
  Pop $4
  Pop $3
  Pop $2
FunctionEnd

; What follows "UdfAccess" on a line: the value after "=", without blanks,
; line end or comment; "#" when the line is no setting (UdfAccessX = ...).
Function UdfAccessValue
  Exch $0
  Push $1
  Push $2
  StrCpy $1 $0 1
  ${If} $1 != " "
  ${AndIf} $1 != "$\t"
  ${AndIf} $1 != "="
    StrCpy $0 "#"
    Goto done
  ${EndIf}
  ; after the "="
  StrCpy $2 0
  ${Do}
    StrCpy $1 $0 1 $2
    IntOp $2 $2 + 1
    ${If} $1 == "="
    ${OrIf} $1 == ""
      ${Break}
    ${EndIf}
  ${Loop}
  StrCpy $0 $0 "" $2
  ; up to a comment or the line end
  StrCpy $2 0
  ${Do}
    StrCpy $1 $0 1 $2
    ${If} $1 == "#"
    ${OrIf} $1 == "$\r"
    ${OrIf} $1 == "$\n"
    ${OrIf} $1 == ""
      ${Break}
    ${EndIf}
    IntOp $2 $2 + 1
  ${Loop}
  StrCpy $0 $0 $2
  ; blanks off both ends
  ${Do}
    StrCpy $1 $0 1
    ${If} $1 != " "
    ${AndIf} $1 != "$\t"
      ${Break}
    ${EndIf}
    StrCpy $0 $0 "" 1
  ${Loop}
  ${Do}
    StrCpy $1 $0 1 -1
    ${If} $1 != " "
    ${AndIf} $1 != "$\t"
      ${Break}
    ${EndIf}
    StrCpy $0 $0 -1
  ${Loop}
done:
  Pop $2
  Pop $1
  Exch $0
FunctionEnd

; "1" when a ";"-separated folder list names UDF.
Function ListHasUdf
  Exch $0
  Push $1
  Push $2
  StrCpy $0 "$0;"
  StrCpy $2 ""
  ${Do}
    StrCpy $1 $0 1
    ${If} $1 == ""
      StrCpy $0 0
      ${Break}
    ${EndIf}
    StrCpy $0 $0 "" 1
    ${If} $1 == ";"
      ${If} $2 == "UDF"
        StrCpy $0 1
        ${Break}
      ${EndIf}
      StrCpy $2 ""
    ${ElseIf} $1 != " "
    ${AndIf} $1 != "$\t"
      StrCpy $2 "$2$1"
    ${EndIf}
  ${Loop}
  Pop $2
  Pop $1
  Exch $0
FunctionEnd

; ---------------------------------------------------------------------------
; Installing into one server.

; The section of installed.ini for the server folder $0, made if new; in $1.
Function ListSection
  Push $2
  Push $3
  ReadINIStr $2 "$List" Servers Count
  ${If} $2 == ""
    StrCpy $2 0
  ${EndIf}
  ${For} $3 1 $2
    ReadINIStr $1 "$List" "Server$3" Folder
    ${If} $1 == $0
      StrCpy $1 "Server$3"
      Goto done
    ${EndIf}
  ${Next}
  IntOp $2 $2 + 1
  WriteINIStr "$List" Servers Count $2
  StrCpy $1 "Server$2"
  WriteINIStr "$List" "$1" Folder "$0"
done:
  Pop $3
  Pop $2
FunctionEnd

; Makes folder $0 when missing and notes it in plan.ini so that it is
; removed again if the server's install fails, and by the uninstaller.
Function MakeFolder
  ${IfNot} ${FileExists} "$0\*.*"
    ClearErrors
    CreateDirectory "$0"
    ${IfNot} ${Errors}
      ReadINIStr $R8 "$Plan" Plan Folders
      WriteINIStr "$Plan" Plan Folders "$R8$0|"
    ${EndIf}
  ${EndIf}
FunctionEnd

; Removes the folders of a "|"-ended list when empty, last made first.
!macro RemoveFoldersMacro UN
Function ${UN}RemoveFolders
  Exch $0
  Push $1
  Push $2
  ${Do}
    ${If} $0 == ""
      ${Break}
    ${EndIf}
    StrCpy $1 $0 1 -1
    ${If} $1 == "|"
      StrCpy $0 $0 -1
    ${EndIf}
    ; the last entry
    StrLen $2 $0
    ${Do}
      IntOp $2 $2 - 1
      ${If} $2 < 0
        ${Break}
      ${EndIf}
      StrCpy $1 $0 1 $2
      ${If} $1 == "|"
        ${Break}
      ${EndIf}
    ${Loop}
    IntOp $2 $2 + 1
    StrCpy $1 $0 "" $2
    RMDir "$1"
    ${If} $2 > 1
      IntOp $2 $2 - 1
      StrCpy $0 $0 $2
    ${Else}
      StrCpy $0 ""
    ${EndIf}
  ${Loop}
  Pop $2
  Pop $1
  Pop $0
FunctionEnd
!macroend
!insertmacro RemoveFoldersMacro ""
!insertmacro RemoveFoldersMacro "un."

; Adds a file to plan.ini: target $0, its new content from $1 ("" when
; ${NEW} is written already), the installed.ini key $2.
Function PlanFile
  ReadINIStr $R8 "$Plan" Plan Count
  ${If} $R8 == ""
    StrCpy $R8 0
  ${EndIf}
  IntOp $R8 $R8 + 1
  WriteINIStr "$Plan" Plan Count $R8
  WriteINIStr "$Plan" "File$R8" Target "$0"
  WriteINIStr "$Plan" "File$R8" Source "$1"
  WriteINIStr "$Plan" "File$R8" Key "$2"
FunctionEnd

; Puts back the files 1..$0 of the plan after a failed rename.
Function RollBack
  ${ForEach} $R7 $0 1 - 1
    ReadINIStr $R6 "$Plan" "File$R7" Target
    ReadINIStr $R5 "$Plan" "File$R7" HadOld
    Delete "$R6"
    ${If} $R5 == 1
      Rename "$R6${OLD}" "$R6"
    ${EndIf}
  ${Next}
FunctionEnd

; Installs into the server of servers.ini section $9; "1" or "0" in $R0.
Function InstallIntoServer
  StrCpy $R0 0
  ReadINIStr $R1 "$Servers" "$9" Folder
  ReadINIStr $R2 "$Servers" "$9" Arch
  Delete "$Plan"
  StrCpy $0 $Plan
  Call MakeUnicodeIni
  ${If} ${SectionIsSelected} ${SecLegacy}
    StrCpy $R3 "$R1\UDF\SANVEL.dll"
  ${Else}
    StrCpy $R3 ""
  ${EndIf}
  Push "$R1\plugins\udr\sanvel_udr.dll"
  Push $R3
  Call WaitUntilFree
  Pop $0
  ${If} $0 != 1
    Push "$(LeftAsItWas) $R1\"
    Call Report
    Return
  ${EndIf}

  ; the new files beside the old ones
  StrCpy $0 "$R1\plugins"
  Call MakeFolder
  StrCpy $0 "$R1\plugins\udr"
  Call MakeFolder
  StrCpy $0 "$R1\plugins\udr\sanvel_udr.dll"
  StrCpy $1 "$PLUGINSDIR\$R2\sanvel_udr.dll"
  StrCpy $2 Udr
  Call PlanFile
  ${If} $R3 != ""
    StrCpy $0 "$R1\UDF"
    Call MakeFolder
    StrCpy $0 $R3
    StrCpy $1 "$PLUGINSDIR\$R2\SANVEL.dll"
    StrCpy $2 Legacy
    Call PlanFile
  ${EndIf}
  StrCpy $R4 ""  ; the backup of firebird.conf made in this run
  ${If} $R3 != ""
  ${AndIf} ${SectionIsSelected} ${SecAllowUdf}
    StrCpy $0 $R1
    Delete "$R1\firebird.conf${NEW}"
    Call WriteAllowingConf
    ${If} $1 == changed
      StrCpy $0 "$R1\firebird.conf"
      StrCpy $1 ""
      StrCpy $2 Conf
      Call PlanFile
    ${ElseIf} $1 == full
      Push "$(ConfFull) $R1\firebird.conf"
      Call Report
    ${ElseIf} $1 == missing
      Push "$(ConfMissing) $R1\firebird.conf"
      Call Report
    ${EndIf}
  ${EndIf}

  StrCpy $R5 1  ; all written
  ReadINIStr $R8 "$Plan" Plan Count
  ${For} $R7 1 $R8
    ReadINIStr $0 "$Plan" "File$R7" Target
    ReadINIStr $1 "$Plan" "File$R7" Source
    ClearErrors
    ${If} $1 != ""
      Delete "$0${NEW}"
      ClearErrors
      CopyFiles /SILENT "$1" "$0${NEW}"
    ${EndIf}
    ${If} ${Errors}
    ${OrIfNot} ${FileExists} "$0${NEW}"
      Push "$(NotWritten) $0${NEW}"
      Call Report
      StrCpy $R5 0
    ${EndIf}
  ${Next}
  ; firebird.conf's backup, unless one of ours is there from before
  ${If} $R5 == 1
  ${AndIf} ${FileExists} "$R1\firebird.conf${NEW}"
    ReadINIStr $0 "$List" Backups "$R1"
    ${If} ${FileExists} "$R1\firebird.conf${BACKUP}"
    ${AndIf} $0 != 1
      Push "$(BackupExists) $R1\firebird.conf${BACKUP}"
      Call Report
      StrCpy $R5 0
    ${Else}
      ClearErrors
      CopyFiles /SILENT "$R1\firebird.conf" "$R1\firebird.conf${BACKUP}"
      ${If} ${Errors}
        Push "$(NotWritten) $R1\firebird.conf${BACKUP}"
        Call Report
        StrCpy $R5 0
      ${Else}
        StrCpy $R4 "$R1\firebird.conf${BACKUP}"
      ${EndIf}
    ${EndIf}
  ${EndIf}

  ; each new file into its place; the first failure puts all back
  ${If} $R5 == 1
    ${For} $R7 1 $R8
      ReadINIStr $0 "$Plan" "File$R7" Target
      Call SwapIn
      ${If} ${Errors}
        Push "$(NotReplaced) $0"
        Call Report
        IntOp $0 $R7 - 1
        Call RollBack
        StrCpy $R5 0
        ${Break}
      ${EndIf}
      WriteINIStr "$Plan" "File$R7" HadOld $1
    ${Next}
  ${EndIf}

  ${For} $R7 1 $R8
    ReadINIStr $0 "$Plan" "File$R7" Target
    Delete "$0${NEW}"
    Delete "$0${OLD}"
  ${Next}
  ReadINIStr $0 "$Plan" Plan Folders
  ${If} $R5 != 1
    ${If} $R4 != ""
      Delete $R4
    ${EndIf}
    Push $0
    Call RemoveFolders
    Push "$(LeftAsItWas) $R1\"
    Call Report
    Return
  ${EndIf}

  ; what went in, for the uninstaller
  StrCpy $2 $0
  StrCpy $0 $R1
  Call ListSection
  ReadINIStr $3 "$List" "$1" Folders
  WriteINIStr "$List" "$1" Folders "$3$2"
  ${For} $R7 1 $R8
    ReadINIStr $2 "$Plan" "File$R7" Key
    ReadINIStr $0 "$Plan" "File$R7" Target
    WriteINIStr "$List" "$1" $2 $0
    Push "$(Installed) $0"
    Call Report
  ${Next}
  ${If} $R4 != ""
    ; firebird.conf as this installer left it: the uninstaller puts the
    ; backup back only while the file is still so
    CreateDirectory "$INSTDIR\conf"
    CopyFiles /SILENT "$R1\firebird.conf" "$INSTDIR\conf\$1.conf"
    WriteINIStr "$List" "$1" ConfAsLeft "$INSTDIR\conf\$1.conf"
    WriteINIStr "$List" "$1" ConfBackup $R4
    WriteINIStr "$List" Backups "$R1" 1
    Push "$(BackupMade) $R4"
    Call Report
    Push "$(RestartForConf)"
    Call Report
  ${EndIf}
  StrCpy $R0 1
FunctionEnd

Section "-Install"
  SetOutPath "$INSTDIR"
  StrCpy $Log "$INSTDIR\setup.log"
  StrCpy $List "$INSTDIR\installed.ini"
  StrCpy $0 $List
  Call MakeUnicodeIni
  Delete "$Log"
  Push "${PRODUCT} ${VERSION}"
  Call Report

  SetOutPath "$PLUGINSDIR\x86"
  File "${STAGE}/x86/SANVEL.dll"
  File "${STAGE}/x86/sanvel_udr.dll"
  SetOutPath "$PLUGINSDIR\x64"
  File "${STAGE}/x64/SANVEL.dll"
  File "${STAGE}/x64/sanvel_udr.dll"
  SetOutPath "$INSTDIR\sql"
  File "${STAGE}/sql/check_sanvel.sql"
  File "${STAGE}/sql/declare_sanvel.sql"
  File "${STAGE}/sql/declare_sanvel_udr.sql"
  File "${STAGE}/sql/drop_sanvel.sql"
  SetOutPath "$INSTDIR"
  File "${STAGE}/README.md"
  File "${STAGE}/README.ru.md"
  File "${STAGE}/INSTALL.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" DisplayName "${PRODUCT} ${VERSION} (Firebird)"
  WriteRegStr HKLM "${UNINSTALL_KEY}" DisplayVersion "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" Publisher "SANVEL"
  WriteRegStr HKLM "${UNINSTALL_KEY}" InstallLocation "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" UninstallString '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" QuietUninstallString '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" NoModify 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" NoRepair 1

  StrCpy $Failed 0
  StrCpy $Installed 0
  ${If} ${SectionIsSelected} ${SecAllowUdf}
  ${AndIfNot} ${SectionIsSelected} ${SecLegacy}
    Push "$(AllowUdfAlone)"
    Call Report
  ${EndIf}
  Call FindServers
  ReadINIStr $8 "$Servers" Servers Count
  ${If} $8 == ""
    StrCpy $8 0
  ${EndIf}
  ${For} $7 1 $8
    StrCpy $0 "Server$7"
    Call ServerLabel
    ReadINIStr $2 "$Servers" "$0" Origin
    ReadINIStr $3 "$Servers" "$0" Problem
    ReadINIStr $4 "$Servers" "$0" Selected
    ${If} $3 != ""
      Push "$1 [$2]: $(Skipped) $3"
      Call Report
    ${ElseIf} $4 != 1
      Push "$1 [$2]: $(NotChosen)"
      Call Report
    ${Else}
      Push "$1 [$2]"
      Call Report
      StrCpy $9 $0
      Call InstallIntoServer
      ${If} $R0 == 1
        IntOp $Installed $Installed + 1
      ${Else}
        StrCpy $Failed 1
      ${EndIf}
    ${EndIf}
  ${Next}
  ${If} $Installed = 0
    Push "$(NoServerInstalled)"
    Call Report
    StrCpy $Failed 1
  ${EndIf}
  ${If} $Failed == 1
    SetErrorLevel 2
  ${EndIf}
  Push "$(Done) $INSTDIR"
  Call Report
SectionEnd

; ---------------------------------------------------------------------------
; The uninstaller.

; "1" when the two text files have the same lines.
Function un.SameText
  Exch $1
  Exch
  Exch $0
  Push $2
  Push $3
  Push $4
  Push $5
  ClearErrors
  FileOpen $2 "$0" r
  FileOpen $3 "$1" r
  ${If} ${Errors}
    StrCpy $0 0
  ${Else}
    ${Do}
      ClearErrors
      FileRead $2 $4
      ${If} ${Errors}
        ClearErrors
        FileRead $3 $5
        ${If} ${Errors}
          StrCpy $0 1
        ${Else}
          StrCpy $0 0
        ${EndIf}
        ${Break}
      ${EndIf}
      ClearErrors
      FileRead $3 $5
      ${If} ${Errors}
      ${OrIf} $4 S!= $5
        StrCpy $0 0
        ${Break}
      ${EndIf}
    ${Loop}
  ${EndIf}
  FileClose $2
  FileClose $3
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Exch $0  ; the answer on the stack, $0 back
  Exch
  Pop $1
FunctionEnd

; Deletes the file that installed.ini's key $0 of section $9 names; "1" in
; $1 unless it is there still.
Function un.RemoveListedFile
  ReadINIStr $1 "$List" "$9" $0
  ${If} $1 != ""
  ${AndIf} ${FileExists} "$1"
    ClearErrors
    Delete "$1"
    ${If} ${Errors}
      Push "$(NotRemoved) $1"
      Call un.Report
      StrCpy $1 0
      Return
    ${EndIf}
    Push "$(Removed) $1"
    Call un.Report
  ${EndIf}
  DeleteINIStr "$List" "$9" $0
  StrCpy $1 1
FunctionEnd

; Takes out what installed.ini lists for section $9; "1" in $R0 when all
; of it is gone.
Function un.RemoveFromServer
  StrCpy $R0 0
  ReadINIStr $R1 "$List" "$9" Folder
  ReadINIStr $R2 "$List" "$9" Udr
  ReadINIStr $R3 "$List" "$9" Legacy
  Push $R2
  Push $R3
  Call un.WaitUntilFree
  Pop $0
  ${If} $0 != 1
    Push "$(LeftAsItWas) $R1\"
    Call un.Report
    Return
  ${EndIf}
  StrCpy $0 Udr
  Call un.RemoveListedFile
  ${If} $1 != 1
    Return
  ${EndIf}
  StrCpy $0 Legacy
  Call un.RemoveListedFile
  ${If} $1 != 1
    Return
  ${EndIf}
  ReadINIStr $1 "$List" "$9" Conf
  ReadINIStr $2 "$List" "$9" ConfBackup
  ReadINIStr $3 "$List" "$9" ConfAsLeft
  ${If} $1 != ""
    Push $1
    Push $3
    Call un.SameText
    Pop $0
    ${If} $0 == 1
    ${AndIf} ${FileExists} $2
      StrCpy $0 $1
      Delete "$0${NEW}"
      Rename $2 "$0${NEW}"
      Call un.SwapIn
      ${If} ${Errors}
        Push "$(NotReplaced) $0"
        Call un.Report
        Return
      ${EndIf}
      Delete "$0${OLD}"
      Push "$(ConfPutBack) $0"
      Call un.Report
    ${Else}
      Push "$(ConfChanged) $1 ($2)"
      Call un.Report
    ${EndIf}
    Delete $3
    DeleteINIStr "$List" "$9" Conf
    DeleteINIStr "$List" Backups $R1
  ${EndIf}
  ReadINIStr $1 "$List" "$9" Folders
  Push $1
  Call un.RemoveFolders
  DeleteINISec "$List" "$9"
  StrCpy $R0 1
FunctionEnd

Function un.onInit
  !insertmacro MUI_UNGETLANGUAGE
FunctionEnd

Section "Uninstall"
  StrCpy $Log "$TEMP\sanvel-uninstall.log"
  Delete "$Log"
  StrCpy $List "$INSTDIR\installed.ini"
  Push "${PRODUCT} ${VERSION}: $(Uninstalling) $INSTDIR"
  Call un.Report
  StrCpy $Failed 0
  ReadINIStr $8 "$List" Servers Count
  ${If} $8 == ""
    StrCpy $8 0
  ${EndIf}
  ${For} $7 1 $8
    StrCpy $9 "Server$7"
    ReadINIStr $0 "$List" "$9" Folder
    ${If} $0 != ""
      Call un.RemoveFromServer
      ${If} $R0 != 1
        StrCpy $Failed 1
      ${EndIf}
    ${EndIf}
  ${Next}
  ${If} $Failed == 1
    Push "$(UninstallIncomplete)"
    Call un.Report
    SetErrorLevel 2
    Return
  ${EndIf}
  Delete "$INSTDIR\sql\check_sanvel.sql"
  Delete "$INSTDIR\sql\declare_sanvel.sql"
  Delete "$INSTDIR\sql\declare_sanvel_udr.sql"
  Delete "$INSTDIR\sql\drop_sanvel.sql"
  RMDir "$INSTDIR\sql"
  RMDir "$INSTDIR\conf"
  Delete "$INSTDIR\README.md"
  Delete "$INSTDIR\README.ru.md"
  Delete "$INSTDIR\INSTALL.txt"
  Delete "$INSTDIR\installed.ini"
  Delete "$INSTDIR\setup.log"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  Push "$(UninstallDone)"
  Call un.Report
SectionEnd
