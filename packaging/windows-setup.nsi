; SANVEL's Windows installer (NSIS 3, Unicode; built by scripts/windows_setup.sh).
;
; It finds the Firebird servers that the Firebird installer recorded in the
; registry (both views) plus the folders the administrator names, tells each
; server's architecture from its own firebird.exe, else its engine plugin
; (fbclient.dll only where neither is there), and installs the DLL of that
; architecture: sanvel_udr.dll into plugins\udr by default, SANVEL.dll into
; UDF\ on request, and with consent UdfAccess allowing the UDF folder in
; firebird.conf (a backup beside it), by the rule install.sh follows: a
; Restrict list gets UDF, Full stays, None or no setting becomes Restrict UDF,
; every other byte as it was. sanvel-setup-tool.exe (packaging/setup_tool.cpp)
; does that byte work, the file sums and the PE headers. The SQL scripts and
; the guides go into its own folder with the uninstaller.
;
; A server's files change all together or not at all: the new files are
; written beside the old ones (*.sanvel-new), then each old file is renamed
; aside (*.sanvel-old) and the new one into its place; a failed rename puts
; back what was moved. A DLL that a running server has loaded cannot be
; opened for writing: such a server is left as it is until it is stopped.
; A file at a target that this installer did not put there (or that has
; changed since) is not replaced.
;
; installed.ini in the installer's folder lists what went into each server,
; with each file's size and hash; the uninstaller removes exactly the files
; still so and puts back a firebird.conf it changed, unless the file has
; changed since. One installer or uninstaller runs at a time (a named mutex).
;
; Command line: /S silent, /LEGACY, /ALLOWUDF, /SERVER=folder (several; see
; the README). Exit code 0: installed into every server it was to; 2: a
; server was left as it was, a named folder or a recorded server could not
; be used (other than holding no Firebird 3.0 or newer), no server got
; SANVEL, or an argument could not be used (nothing changed then).
;
; makensis -INPUTCHARSET UTF8 -DVERSION=x.y.z -DSTAGE=folder -DTOOL=file -DOUTFILE=setup.exe
; STAGE: x86\ and x64\ (both DLLs each), sql\, README.md, README.ru.md, INSTALL.txt,
; INSTALL.ru.txt; TOOL: sanvel-setup-tool.exe (packaging/setup_tool.cpp).

Unicode true
!ifndef VERSION | STAGE | OUTFILE | TOOL
  !error "define VERSION, STAGE, OUTFILE and TOOL"
!endif

!define PRODUCT "SANVEL"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\SANVEL"
!define INSTANCES_KEY "SOFTWARE\Firebird Project\Firebird Server\Instances"
!define NEW ".sanvel-new"
!define OLD ".sanvel-old"
!define BACKUP ".sanvel-backup"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\SANVEL"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
; Each file keeps its modification time (the default), which
; scripts/windows_setup.sh sets to the commit's: the same installer from
; every build of a commit.
SetDateSave on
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
; The language dialog speaks the language of the Windows it runs on: the
; language strings are that one's until a language is chosen.
!define MUI_LANGDLL_WINDOWTITLE "SANVEL ${VERSION}"
!define MUI_LANGDLL_INFO "$(LangDialogInfo)"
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
Var ServerList      ; the list of the servers page
Var Found           ; 1 once the servers were looked for
Var ConfBack        ; 1 once the uninstaller put a firebird.conf back
Var ArgError        ; what the command line holds that cannot be used
Var Mutex           ; the handle that keeps a second installer or uninstaller waiting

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

; One installer or uninstaller at a time: a second one waits for the named
; mutex (silent) or asks until it is free; Cancel ends it with exit code 2
; and nothing changed. The mutex goes with the process that holds it.
!macro OneAtATime UN
  System::Call 'kernel32::CreateMutexW(p 0, i 0, w "Global\SANVEL-setup") p.r0'
  StrCpy $Mutex $0
  ${Do}
    System::Call 'kernel32::WaitForSingleObject(p $Mutex, i 0) i.r0'
    ${If} $0 = 0       ; WAIT_OBJECT_0
    ${OrIf} $0 = 0x80  ; WAIT_ABANDONED: the other one was ended
      ${Break}
    ${EndIf}
    ${If} ${Silent}
      System::Call 'kernel32::WaitForSingleObject(p $Mutex, i -1) i.r0'
      ${Break}
    ${EndIf}
    ${IfNot} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$(AnotherRunning)" IDRETRY`
      SetErrorLevel 2
      Quit
    ${EndIf}
  ${Loop}
!macroend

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

; The architecture that a PE file's header names: x86, x64, arm64,
; "machine N", or "" when the file is no PE image (sanvel-setup-tool.exe).
Function ReadMachine
  Exch $0
  Push $1
  nsExec::ExecToStack '"$PLUGINSDIR\sanvel-setup-tool.exe" machine "$0"'
  Pop $1
  Pop $0
  ${If} $1 != 0
    StrCpy $0 ""
  ${EndIf}
  Push $0
  Call TrimLine
  Pop $0
  Pop $1
  Exch $0
FunctionEnd

; Fills in a found server's Arch, Version, Problem and Note (servers.ini
; section $0) from its folder. The server's own program decides the
; architecture: firebird.exe, else its engine plugin; fbclient.dll only
; where neither is there. Benign=1 when the problem is that no Firebird 3.0
; or newer is there (a recorded folder skipped for that is no failure).
Function DescribeServer
  Push $1
  Push $2
  Push $3
  Push $4
  Push $5
  Push $6
  Push $7
  ReadINIStr $1 "$Servers" "$0" Folder
  StrCpy $2 ""  ; the file that decides
  StrCpy $3 ""  ; the problem
  StrCpy $4 ""  ; its architecture
  StrCpy $6 1   ; benign
  ${IfNot} ${FileExists} "$1\*.*"
    StrCpy $3 "$(ProblemMissing)"
  ${Else}
    ${If} ${FileExists} "$1\firebird.exe"
      StrCpy $2 "$1\firebird.exe"
      Push $2
      Call ReadMachine
      Pop $4
    ${EndIf}
    ${If} ${FileExists} "$1\plugins\engine13.dll"
      StrCpy $7 "$1\plugins\engine13.dll"
    ${ElseIf} ${FileExists} "$1\plugins\engine12.dll"
      StrCpy $7 "$1\plugins\engine12.dll"
    ${Else}
      StrCpy $7 ""
    ${EndIf}
    ${If} $7 != ""
      Push $7
      Call ReadMachine
      Pop $5
      ${If} $2 == ""
        StrCpy $2 $7
        StrCpy $4 $5
      ${ElseIf} $5 != $4
        StrCpy $3 "$(ProblemMismatch) firebird.exe: $4, $(EnginePlugin): $5"
        StrCpy $6 0
      ${EndIf}
    ${EndIf}
    ${If} ${FileExists} "$1\fbclient.dll"
      Push "$1\fbclient.dll"
      Call ReadMachine
      Pop $5
      ${If} $2 == ""
        StrCpy $2 "$1\fbclient.dll"
        StrCpy $4 $5
      ${ElseIf} $5 != $4
        WriteINIStr "$Servers" "$0" Note "$(ClientOtherArch) fbclient.dll: $5, $2: $4"
      ${EndIf}
    ${EndIf}
    ${If} $2 == ""
    ${AndIf} $3 == ""
      ${If} ${FileExists} "$1\bin\fbclient.dll"
        StrCpy $3 "$(ProblemOld)"
      ${Else}
        StrCpy $3 "$(ProblemNoFirebird)"
      ${EndIf}
    ${EndIf}
  ${EndIf}
  ${If} $2 != ""
  ${AndIf} $3 == ""
    WriteINIStr "$Servers" "$0" Arch "$4"
    ${If} $4 == ""
      StrCpy $3 "$(ProblemNoArch) $2"
      StrCpy $6 0
    ${ElseIf} $4 != x86
    ${AndIf} $4 != x64
      StrCpy $3 "$(ProblemArch) $4"
      StrCpy $6 0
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
        StrCpy $6 1
      ${EndIf}
    ${EndIf}
  ${EndIf}
  WriteINIStr "$Servers" "$0" Problem "$3"
  WriteINIStr "$Servers" "$0" Benign "$6"
  ${If} $3 == ""
    WriteINIStr "$Servers" "$0" Selected 1
  ${Else}
    WriteINIStr "$Servers" "$0" Selected 0
  ${EndIf}
  Pop $7
  Pop $6
  Pop $5
  Pop $4
  Pop $3
  Pop $2
  Pop $1
FunctionEnd

; Folder $0 as one writes it: "/" as "\", no separator at the end.
Function NormalFolder
  Push $1
  Push $2
  Push $3
  StrCpy $2 0
  StrCpy $3 ""
  ${Do}
    StrCpy $1 $0 1 $2
    ${If} $1 == ""
      ${Break}
    ${ElseIf} $1 == "/"
      StrCpy $1 "\"
    ${EndIf}
    StrCpy $3 "$3$1"
    IntOp $2 $2 + 1
  ${Loop}
  StrCpy $0 $3
  ${Do}
    StrCpy $1 "$0" 1 -1
    ${If} $1 != "\"
    ${OrIf} $0 == ""
      ${Break}
    ${EndIf}
    StrCpy $0 "$0" -1
  ${Loop}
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
  Call NormalFolder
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
    StrCpy $1 $ServerOption
    ${Do}
      ${If} $1 == ""
        ${Break}
      ${EndIf}
      StrCpy $2 0
      ${Do}
        StrCpy $3 $1 1 $2
        ${If} $3 == "|"
          ${Break}
        ${EndIf}
        IntOp $2 $2 + 1
      ${Loop}
      StrCpy $3 $1 $2
      IntOp $2 $2 + 1
      StrCpy $1 $1 "" $2
      Push $3
      Push "/SERVER"
      Call AddServer
      Pop $0
    ${Loop}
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
  !insertmacro OneAtATime ""
  InitPluginsDir
  ; the servers page reads the servers' files through it, before the install
  File "/oname=$PLUGINSDIR\sanvel-setup-tool.exe" "${TOOL}"
  StrCpy $Servers "$PLUGINSDIR\servers.ini"
  StrCpy $Plan "$PLUGINSDIR\plan.ini"
  StrCpy $0 $Servers
  Call MakeUnicodeIni
  ${GetParameters} $0
  Call ReadArguments
  ${If} $ArgError != ""
    ; nothing changed: the reason in %TEMP%\sanvel-setup.log, or on screen
    StrCpy $Log "$TEMP\sanvel-setup.log"
    Delete "$Log"
    Push "${PRODUCT} ${VERSION}: $ArgError"
    Call Report
    StrCpy $Log ""
    MessageBox MB_OK|MB_ICONSTOP "$ArgError" /SD IDOK
    SetErrorLevel 2
    Quit
  ${EndIf}
FunctionEnd

; The command line ($0, without the program) as Windows programs pass it:
; arguments apart by blanks, double quotes around a whole argument or a
; part of it ("/SERVER=C:\A B" or /SERVER="C:\A B"), taken out. Each
; /SERVER= adds a folder ("|"-ended list in $ServerOption); /D= is NSIS's
; and the rest of the line. An argument it cannot use goes into $ArgError.
Function ReadArguments
  Push $1
  Push $2
  Push $3
  Push $4
  StrCpy $1 ""  ; the argument so far
  StrCpy $2 0   ; 1 inside quotes
  StrCpy $3 0   ; the position
  StrCpy $4 0   ; 1 once the argument has begun (an empty "" is one)
  ${Do}
    StrCpy $5 $0 1 $3
    IntOp $3 $3 + 1
    ${If} $5 == '"'
      IntOp $2 1 - $2
      StrCpy $4 1
      ${Continue}
    ${EndIf}
    StrCpy $6 0  ; 1 at the end of an argument
    ${If} $5 == ""
      StrCpy $6 1
    ${ElseIf} $2 == 0
      ${If} $5 == " "
      ${OrIf} $5 == "$\t"
        StrCpy $6 1
      ${EndIf}
    ${EndIf}
    ${If} $6 == 1
      ${If} $4 == 1
        StrCpy $6 $1 3
        ${If} $6 == "/D="
          ${Break}
        ${EndIf}
        Call ReadArgument
      ${EndIf}
      StrCpy $1 ""
      StrCpy $4 0
      ${If} $5 == ""
        ${Break}
      ${EndIf}
      ${Continue}
    ${EndIf}
    StrCpy $1 "$1$5"
    StrCpy $4 1
  ${Loop}
  Pop $4
  Pop $3
  Pop $2
  Pop $1
FunctionEnd

; One argument, $1.
Function ReadArgument
  Push $0
  StrCpy $6 $1 8
  ${If} $6 == "/SERVER="
    StrCpy $0 $1 "" 8
    Call NormalFolder
    StrCpy $6 $0 2 1
    StrCpy $7 $0 2
    ${If} $0 == ""
      StrCpy $ArgError "$ArgError$(ArgNoFolder) $1$\r$\n"
    ${ElseIf} $6 != ":\"
    ${AndIf} $7 != "\\"
      StrCpy $ArgError "$ArgError$(ArgNotFull) $1$\r$\n"
    ${Else}
      StrCpy $ServerOption "$ServerOption$0|"
    ${EndIf}
  ${ElseIf} $1 == "/LEGACY"
    !insertmacro SelectSection ${SecLegacy}
  ${ElseIf} $1 == "/ALLOWUDF"
    !insertmacro SelectSection ${SecAllowUdf}
  ${ElseIf} $1 != "/S"
  ${AndIf} $1 != "/NCRC"
    StrCpy $ArgError "$ArgError$(ArgUnknown) $1$\r$\n"
  ${EndIf}
  Pop $0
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
    ${NSD_CreateLabel} 0 0 100% 24u "$(NoServersRecorded)"
    Pop $7
  ${EndIf}
  ; every server found, in a list that scrolls both ways; a server with a
  ; problem is listed with it and cannot be chosen
  nsDialogs::CreateControl LISTBOX ${__NSD_ListBox_STYLE}|${WS_HSCROLL}|${LBS_MULTIPLESEL} ${WS_EX_CLIENTEDGE} 0 26u 100% 68u ""
  Pop $ServerList
  SendMessage $ServerList 0x0194 2000 0  ; LB_SETHORIZONTALEXTENT, in pixels
  ${For} $5 1 $8
    StrCpy $0 "Server$5"
    Call ServerLabel
    ReadINIStr $2 "$Servers" "$0" Problem
    ${If} $2 != ""
      StrCpy $1 "$1 ($2)"
    ${EndIf}
    ${NSD_LB_AddString} $ServerList "$1"
    ReadINIStr $3 "$Servers" "$0" Selected
    ${If} $3 == 1
      IntOp $4 $5 - 1
      SendMessage $ServerList 0x0185 1 $4  ; LB_SETSEL
    ${EndIf}
  ${Next}
  ${If} $8 > 0
    ${NSD_CreateLabel} 0 0 100% 24u "$(ServersChoose)"
    Pop $7
  ${EndIf}
  ${NSD_CreateLabel} 0 100u 100% 10u "$(OtherFolder)"
  Pop $7
  ${NSD_CreateDirRequest} 0 112u 78% 12u "$OtherFolder"
  Pop $OtherField
  ${NSD_CreateBrowseButton} 80% 111u 20% 14u "$(Browse)"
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
  ReadINIStr $8 "$Servers" Servers Count
  ${If} $8 == ""
    StrCpy $8 0
  ${EndIf}
  ${For} $5 1 $8
    IntOp $4 $5 - 1
    SendMessage $ServerList 0x0187 $4 0 $1  ; LB_GETSEL
    ReadINIStr $2 "$Servers" "Server$5" Problem
    ${If} $1 > 0
    ${AndIf} $2 == ""
      WriteINIStr "$Servers" "Server$5" Selected 1
    ${Else}
      WriteINIStr "$Servers" "Server$5" Selected 0
    ${EndIf}
  ${Next}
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
; firebird.conf and file sums: sanvel-setup-tool.exe (packaging/setup_tool.cpp)
; does the byte work, which NSIS's text functions cannot do faithfully.

; Writes $0\firebird.conf${NEW}: the server's firebird.conf with the UDF
; folder allowed, every other byte as it was. $1 on return: "changed" (the
; file written), "allowed" (it allows the folder already), "full"
; (UdfAccess = Full, left alone), "missing" (no firebird.conf) or "failed".
Function WriteAllowingConf
  Push $2
  ${IfNot} ${FileExists} "$0\firebird.conf"
    StrCpy $1 missing
  ${Else}
    nsExec::Exec '"$PLUGINSDIR\sanvel-setup-tool.exe" allow-udf "$0\firebird.conf" "$0\firebird.conf${NEW}"'
    Pop $2
    ${If} $2 == 0
      StrCpy $1 changed
    ${ElseIf} $2 == 10
      StrCpy $1 allowed
    ${ElseIf} $2 == 11
      StrCpy $1 full
    ${Else}
      StrCpy $1 failed
    ${EndIf}
  ${EndIf}
  Pop $2
FunctionEnd

; The size and hash of file $0 ("SIZE:HASH"), "" when it cannot be read.
!macro FileSumMacro UN
Function ${UN}FileSum
  Exch $0
  Push $1
  nsExec::ExecToStack '"$PLUGINSDIR\sanvel-setup-tool.exe" sum "$0"'
  Pop $1
  Pop $0
  ${If} $1 != 0
    StrCpy $0 ""
  ${EndIf}
  Push $0
  Call ${UN}TrimLine
  Pop $0
  Pop $1
  Exch $0
FunctionEnd

; A program's output without its line end.
Function ${UN}TrimLine
  Exch $0
  Push $1
  ${Do}
    StrCpy $1 $0 1 -1
    ${If} $1 != "$\n"
    ${AndIf} $1 != "$\r"
      ${Break}
    ${EndIf}
    StrCpy $0 $0 -1
  ${Loop}
  Pop $1
  Exch $0
FunctionEnd
!macroend
!insertmacro FileSumMacro ""
!insertmacro FileSumMacro "un."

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

; Whether the file at $0 (installed.ini key $2 of the server folder $R1)
; may be replaced by $R6: "1" in $1 when there is none, when it is the
; one this installer put there (its size and hash as recorded; a record of
; an earlier installer without them is trusted), or when it is $R6 byte
; for byte already (a run stopped between its renames and its record);
; else "0", and it is named.
Function OursToReplace
  Push $3
  Push $4
  StrCpy $1 1
  ${If} ${FileExists} "$0"
    Push $0
    Call FileSum
    Pop $3
    Push $R6
    Call FileSum
    Pop $4
    ${If} $3 == $4
    ${AndIf} $3 != ""
      Goto done
    ${EndIf}
    StrCpy $1 0
    ReadINIStr $4 "$List" Servers Count
    ${If} $4 == ""
      StrCpy $4 0
    ${EndIf}
    ${For} $3 1 $4
      ReadINIStr $1 "$List" "Server$3" Folder
      ${If} $1 == $R1
        ReadINIStr $1 "$List" "Server$3" $2
        ${If} $1 != $0
          StrCpy $1 0
          ${Break}
        ${EndIf}
        ReadINIStr $1 "$List" "Server$3" "$2Sum"
        ${If} $1 == ""
          StrCpy $1 1
          ${Break}
        ${EndIf}
        Push $0
        Call FileSum
        Pop $4
        ${If} $4 == $1
          StrCpy $1 1
        ${Else}
          StrCpy $1 0
        ${EndIf}
        ${Break}
      ${EndIf}
      StrCpy $1 0
    ${Next}
    ${If} $1 != 1
      Push "$(NotOurs) $0"
      Call Report
    ${EndIf}
  ${EndIf}
done:
  Pop $4
  Pop $3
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
  StrCpy $R5 ""  ; 0 once something stands in the way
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
    ${ElseIf} $1 == allowed
      Push "$(ConfAllowed) $R1\firebird.conf"
      Call Report
    ${ElseIf} $1 == missing
      Push "$(ConfMissing) $R1\firebird.conf"
      Call Report
    ${ElseIf} $1 == failed
      Delete "$R1\firebird.conf${NEW}"
      Push "$(NotWritten) $R1\firebird.conf${NEW}"
      Call Report
      StrCpy $R5 0
    ${EndIf}
  ${EndIf}

  ; a file at a target that this installer did not put there, or that has
  ; changed since, stays: the server is left as it was
  ReadINIStr $R8 "$Plan" Plan Count
  ${For} $R7 1 $R8
    ReadINIStr $0 "$Plan" "File$R7" Target
    ReadINIStr $2 "$Plan" "File$R7" Key
    ReadINIStr $R6 "$Plan" "File$R7" Source
    ${If} $2 != Conf
      Call OursToReplace
      ${If} $1 != 1
        StrCpy $R5 0
      ${EndIf}
    ${EndIf}
  ${Next}

  ${If} $R5 != 0
    StrCpy $R5 1  ; all written
  ${EndIf}
  ReadINIStr $R8 "$Plan" Plan Count
  ${For} $R7 1 $R8
    ${If} $R5 != 1
      ${Break}
    ${EndIf}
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

  ; each new file into its place; the first failure puts all back. A
  ; read-only firebird.conf stays read-only.
  ${If} $R5 == 1
    ${For} $R7 1 $R8
      ReadINIStr $0 "$Plan" "File$R7" Target
      System::Call 'kernel32::GetFileAttributesW(w r0) i.r2'
      ${If} $2 <> -1
        IntOp $2 $2 & 1
        WriteINIStr "$Plan" "File$R7" ReadOnly $2
      ${EndIf}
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
      ReadINIStr $2 "$Plan" "File$R7" ReadOnly
      ${If} $2 == 1
        SetFileAttributes "$0" READONLY
      ${EndIf}
    ${Next}
  ${EndIf}

  ${For} $R7 1 $R8
    ReadINIStr $0 "$Plan" "File$R7" Target
    Delete "$0${NEW}"
    SetFileAttributes "$0${OLD}" NORMAL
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
  ; each file with its size and hash: the uninstaller and the next
  ; upgrade touch it only while it is still so
  ${For} $R7 1 $R8
    ReadINIStr $2 "$Plan" "File$R7" Key
    ReadINIStr $0 "$Plan" "File$R7" Target
    WriteINIStr "$List" "$1" $2 $0
    Push $0
    Call FileSum
    Pop $3
    WriteINIStr "$List" "$1" "$2Sum" $3
    Push "$(Installed) $0"
    Call Report
  ${Next}
  ${If} $R4 != ""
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
  File "${STAGE}/INSTALL.ru.txt"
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
    ReadINIStr $5 "$Servers" "$0" Note
    ${If} $5 != ""
      Push "$1 [$2]: $5"
      Call Report
    ${EndIf}
    ${If} $3 != ""
      Push "$1 [$2]: $(Skipped) $3"
      Call Report
      ; a folder named on the command line, or a recorded server that
      ; holds a Firebird 3.0 or newer it cannot serve: a failure
      ReadINIStr $5 "$Servers" "$0" Benign
      ${If} $2 == "/SERVER"
      ${OrIf} $5 != 1
        StrCpy $Failed 1
      ${EndIf}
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

; Deletes the file that installed.ini's key $0 of section $9 names, while
; it is the one installed (its size and hash as recorded); a file changed
; since is kept and named. "1" in $1 unless it could not be deleted.
Function un.RemoveListedFile
  Push $2
  Push $3
  ReadINIStr $1 "$List" "$9" $0
  ReadINIStr $2 "$List" "$9" "$0Sum"
  ${If} $1 != ""
  ${AndIf} ${FileExists} "$1"
    StrCpy $3 $2
    ${If} $2 != ""
      Push $1
      Call un.FileSum
      Pop $3
    ${EndIf}
    ${If} $3 != $2
      Push "$(KeptChanged) $1"
      Call un.Report
    ${Else}
      ClearErrors
      Delete "$1"
      ${If} ${Errors}
        Push "$(NotRemoved) $1"
        Call un.Report
        StrCpy $1 0
        Goto done
      ${EndIf}
      Push "$(Removed) $1"
      Call un.Report
    ${EndIf}
  ${EndIf}
  DeleteINIStr "$List" "$9" $0
  DeleteINIStr "$List" "$9" "$0Sum"
  StrCpy $1 1
done:
  Pop $3
  Pop $2
FunctionEnd

; Takes out what installed.ini lists for section $9; "1" in $R0 when all
; of it is gone.
Function un.RemoveFromServer
  StrCpy $R0 0
  ReadINIStr $R1 "$List" "$9" Folder
  ReadINIStr $R2 "$List" "$9" Udr
  ReadINIStr $R3 "$List" "$9" Legacy
  ${IfNot} ${FileExists} "$R1\*.*"
    Push "$(ServerGone) $R1\"
    Call un.Report
    DeleteINIStr "$List" Backups $R1
    DeleteINISec "$List" "$9"
    StrCpy $R0 1
    Return
  ${EndIf}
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
  ReadINIStr $3 "$List" "$9" ConfSum
  ${If} $1 != ""
    Push $1
    Call un.FileSum
    Pop $0
    ${IfNot} ${FileExists} $1
      Push "$(ConfGone) $1"
      Call un.Report
    ${ElseIf} $0 != $3
      Push "$(ConfChanged) $1 ($2)"
      Call un.Report
    ${ElseIfNot} ${FileExists} $2
      Push "$(ConfBackupGone) $1 ($2)"
      Call un.Report
    ${Else}
      StrCpy $0 $1
      Delete "$0${NEW}"
      Rename $2 "$0${NEW}"
      Call un.SwapIn
      ${If} ${Errors}
        Rename "$0${NEW}" $2  ; the backup back under its name
        Push "$(NotReplaced) $0"
        Call un.Report
        Return
      ${EndIf}
      SetFileAttributes "$0${OLD}" NORMAL
      Delete "$0${OLD}"
      Push "$(ConfPutBack) $0"
      Call un.Report
      StrCpy $ConfBack 1
    ${EndIf}
    DeleteINIStr "$List" "$9" Conf
    DeleteINIStr "$List" "$9" ConfSum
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
  !insertmacro OneAtATime "un."
  InitPluginsDir
  File "/oname=$PLUGINSDIR\sanvel-setup-tool.exe" "${TOOL}"
FunctionEnd

Section "Uninstall"
  StrCpy $Log "$TEMP\sanvel-uninstall.log"  ; each run adds its report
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
  ${If} $ConfBack == 1
    Push "$(RestartForConfBack)"
    Call un.Report
  ${EndIf}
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
  Delete "$INSTDIR\conf\*.conf"  ; left by an installer before sums were recorded
  RMDir "$INSTDIR\conf"
  Delete "$INSTDIR\README.md"
  Delete "$INSTDIR\README.ru.md"
  Delete "$INSTDIR\INSTALL.txt"
  Delete "$INSTDIR\INSTALL.ru.txt"
  Delete "$INSTDIR\installed.ini"
  Delete "$INSTDIR\setup.log"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  Push "$(UninstallDone)"
  Call un.Report
  ${If} ${FileExists} "$INSTDIR\uninstall.exe"
    Push "$(SelfStays) $INSTDIR"
    Call un.Report
  ${EndIf}
SectionEnd
