/*
 * SANVEL: checks a database's own declarations of the SANVEL functions
 * before the module is installed or replaced. Reads the system tables only,
 * in a read-only transaction; changes nothing.
 *
 * Through the running server, as SYSDBA or the database's owner:
 *     isql-fb -user SYSDBA -fetch_password stdin -i check_sanvel.sql localhost:/path/to/db.fdb
 *     isql -user SYSDBA -i check_sanvel.sql localhost:C:\path\to\db.fdb   (Windows;
 *                                         the password from ISC_PASSWORD)
 * or, with no server holding the database, on the file itself
 * (isql-fb -i check_sanvel.sql /path/to/db.fdb). Firebird 2.5, 3.0, 4.0,
 * 5.0 and 6.0, Linux and Windows, any database character set, SQL dialect
 * 3 or 1. It is written in the PSQL of Firebird 2.5 and reads the system
 * tables through EXECUTE STATEMENT, so that the columns newer servers added
 * (packages and engines in 3.0, schemas in 6.0) are read only where they
 * exist.
 *
 * It looks at every function whose module is SANVEL (any case, with or
 * without a folder or an extension) and every UDR function of the module
 * sanvel_udr, and prints one line per finding:
 *     SQL name, the entry point it names, ok | warning: ... | error: ...
 * then the entry points that no function names, a summary, and, when there
 * are errors, the statements that declare those functions again as
 * declare_sanvel.sql (or declare_sanvel_udr.sql) does. On Firebird 6.0 each
 * function is judged within its own schema, and the statements name it.
 *
 * error:   a call fails, gives wrong answers or can bring the server down
 *          (FREE_IT on a result, an entry point the module does not export,
 *          an argument or result of a kind the entry point cannot read, a
 *          text longer than the module reads, a module name this server's
 *          system cannot load, a legacy declaration on a server whose
 *          engine fails legacy UDF calls);
 * warning: works, but some values fail or come out otherwise (character set,
 *          lengths, a module name that fits one system only);
 * ok:      declared as the shipped scripts declare it, or harmlessly otherwise.
 *
 * The server's system (for module names) is told from the database's file
 * name as the server gives it: /... is Linux, C:\... or \\... Windows.
 */
SET HEADING OFF;
COMMIT;
SET TRANSACTION READ ONLY;
SET TERM ^ ;

EXECUTE BLOCK RETURNS (LINE VARCHAR(78))
AS
    -- The first engine version whose legacy UDF calls fail: Firebird 6.0
    -- (the development snapshot tested) fails every one of them in the
    -- engine itself. Change this when a 6.0 release calls them again.
    DECLARE LEGACY_FAILS_FROM INTEGER = 6;
    DECLARE LEGACY_FAILURE VARCHAR(300);
    DECLARE VERSION VARCHAR(63);
    DECLARE MAJOR INTEGER;
    DECLARE DB_CHARSET VARCHAR(63);
    DECLARE DB_FILE VARCHAR(255);
    DECLARE SYS VARCHAR(10);
    DECLARE FUNCTIONS_QUERY VARCHAR(1000);
    DECLARE ARGUMENTS_QUERY VARCHAR(2000);
    DECLARE SCHEMA_NAME VARCHAR(63);
    DECLARE FNAME VARCHAR(63);
    DECLARE PKG VARCHAR(63);
    DECLARE SHOWN_NAME VARCHAR(200);
    DECLARE FIX_NAME VARCHAR(200);
    DECLARE NAME_WIDTH INTEGER = 14;
    DECLARE ENTRY_WIDTH INTEGER = 12;
    DECLARE MODULE VARCHAR(255);
    DECLARE ENTRY VARCHAR(255);
    DECLARE ENGINE VARCHAR(63);
    DECLARE RETURN_ARG INTEGER;
    DECLARE UDR SMALLINT;
    DECLARE FIX_UDR SMALLINT;
    DECLARE BASE VARCHAR(255);
    DECLARE EP VARCHAR(255);
    DECLARE CANON VARCHAR(20);
    DECLARE ARG_COUNT INTEGER;
    DECLARE ARG_KIND CHAR(1);
    DECLARE ARG_LENGTH INTEGER;
    DECLARE ARG_NAME VARCHAR(20);
    DECLARE RESULT_LENGTH INTEGER;
    DECLARE READ_LENGTH INTEGER;
    DECLARE KINDS VARCHAR(10);
    DECLARE LENGTHS VARCHAR(50);
    DECLARE FIX_ARGS VARCHAR(1000);
    DECLARE APOS INTEGER;
    DECLARE POS INTEGER;
    DECLARE MECH INTEGER;
    DECLARE FTYPE INTEGER;
    DECLARE SCALE INTEGER;
    DECLARE DIGITS INTEGER;  -- an integer variable: dialect 1 computes 0 - SCALE as a double
    DECLARE LEN INTEGER;
    DECLARE CS VARCHAR(63);
    DECLARE OTHER_BYTES SMALLINT;
    DECLARE TNAME VARCHAR(40);
    DECLARE WHAT VARCHAR(20);
    DECLARE ARGS INTEGER;
    DECLARE L1 INTEGER;
    DECLARE L2 INTEGER;
    DECLARE L3 INTEGER;
    DECLARE L4 INTEGER;
    DECLARE LONGEST INTEGER;
    DECLARE FINDINGS VARCHAR(8000);
    DECLARE FINDING VARCHAR(1000);
    DECLARE TEXT VARCHAR(2000);
    DECLARE CUT INTEGER;
    DECLARE SEP VARCHAR(5);
    DECLARE BANG INTEGER;
    DECLARE ERRORS INTEGER;
    DECLARE WARNINGS INTEGER;
    DECLARE FUNCTIONS INTEGER = 0;
    DECLARE OK_COUNT INTEGER = 0;
    DECLARE WARNED_COUNT INTEGER = 0;
    DECLARE ERRED_COUNT INTEGER = 0;
    DECLARE MODULE_NAMES_JUDGED SMALLINT = 0;
    DECLARE DECLARED VARCHAR(200) = '|';
    DECLARE FIX VARCHAR(2000);
    DECLARE TO_FIX VARCHAR(8000) = '';  -- 2.5: at most 32765 bytes, 4 a character in UTF8
    DECLARE MISSING VARCHAR(200) = '';
    DECLARE NINE VARCHAR(200) = 'Lower RepSub GetPalata GetHBS GetBrigada GetAgeStr GetAge GetFio GetAlias ';
BEGIN
    LEGACY_FAILURE = 'legacy UDFs fail in the Firebird 6.0 engine tested (a text result fails at prepare '
        || 'with "Data type unknown", an INTEGER BY VALUE one crashes the server), whatever the module: '
        || 'declare the UDR edition (declare_sanvel_udr.sql), which works there';
    VERSION = RDB$GET_CONTEXT('SYSTEM', 'ENGINE_VERSION');
    MAJOR = CAST(SUBSTRING(VERSION FROM 1 FOR POSITION('.' IN VERSION) - 1) AS INTEGER);
    SELECT COALESCE(TRIM(RDB$CHARACTER_SET_NAME), 'NONE') FROM RDB$DATABASE INTO DB_CHARSET;
    DB_FILE = COALESCE(RDB$GET_CONTEXT('SYSTEM', 'DB_NAME'), '');
    SYS = CASE WHEN DB_FILE STARTING WITH '/' THEN CAST('Linux' AS VARCHAR(10))
               WHEN DB_FILE STARTING WITH '\\' OR SUBSTRING(DB_FILE FROM 2 FOR 2) IN (':\', ':/') THEN 'Windows' END;
    LINE = 'SANVEL declarations (database character set ' || DB_CHARSET || '):';
    SUSPEND;

    -- The declared functions: 2.5 has no packages and no engines (every
    -- function is a legacy one), 6.0 adds schemas.
    FUNCTIONS_QUERY = 'SELECT ' || IIF(MAJOR >= 6, 'TRIM(F.RDB$SCHEMA_NAME)', 'CAST(NULL AS VARCHAR(63))')
        || ', TRIM(F.RDB$FUNCTION_NAME), '
        || IIF(MAJOR >= 3, 'TRIM(F.RDB$PACKAGE_NAME)', 'CAST(NULL AS VARCHAR(63))') || ', TRIM(F.RDB$MODULE_NAME), '
        || 'TRIM(F.RDB$ENTRYPOINT), ' || IIF(MAJOR >= 3, 'UPPER(TRIM(F.RDB$ENGINE_NAME))', 'CAST(NULL AS VARCHAR(63))')
        || ', COALESCE(F.RDB$RETURN_ARGUMENT, 0) FROM RDB$FUNCTIONS F WHERE COALESCE(F.RDB$SYSTEM_FLAG, 0) = 0 ORDER BY '
        || IIF(MAJOR >= 6, CAST('F.RDB$SCHEMA_NAME, ' AS VARCHAR(40)), '') || IIF(MAJOR >= 3, CAST('F.RDB$PACKAGE_NAME NULLS FIRST, ' AS VARCHAR(40)), '')
        || 'F.RDB$FUNCTION_NAME';

    -- The columns' widths: the longest name and entry point shown.
    FOR EXECUTE STATEMENT FUNCTIONS_QUERY INTO SCHEMA_NAME, FNAME, PKG, MODULE, ENTRY, ENGINE, RETURN_ARG
    DO
    BEGIN
        IF (UPPER(COALESCE(MODULE, '')) CONTAINING 'SANVEL' OR UPPER(COALESCE(ENTRY, '')) STARTING WITH 'SANVEL_UDR!') THEN
        BEGIN
            NAME_WIDTH = MAXVALUE(NAME_WIDTH, CHAR_LENGTH(FNAME) + 2 + IIF(PKG IS NULL, 0, CHAR_LENGTH(PKG) + 3)
                + IIF(SCHEMA_NAME IS NULL OR SCHEMA_NAME = 'PUBLIC', 0, CHAR_LENGTH(SCHEMA_NAME) + 3));
            ENTRY_WIDTH = MAXVALUE(ENTRY_WIDTH, CHAR_LENGTH(COALESCE(ENTRY, '')));
        END
    END
    NAME_WIDTH = MINVALUE(NAME_WIDTH, 30);
    ENTRY_WIDTH = MINVALUE(ENTRY_WIDTH, 22);

    FOR EXECUTE STATEMENT FUNCTIONS_QUERY INTO SCHEMA_NAME, FNAME, PKG, MODULE, ENTRY, ENGINE, RETURN_ARG
    DO
    BEGIN
        FINDINGS = '';
        UDR = IIF(ENGINE IS NOT DISTINCT FROM 'UDR', 1, 0);
        -- The module and entry point: MODULE_NAME/ENTRY_POINT for a legacy
        -- declaration, 'module!entry[!info]' for a UDR one.
        IF (UDR = 1) THEN
        BEGIN
            BANG = POSITION('!' IN COALESCE(ENTRY, ''));
            MODULE = IIF(BANG > 0, SUBSTRING(ENTRY FROM 1 FOR BANG - 1), '');
            EP = IIF(BANG > 0, SUBSTRING(ENTRY FROM BANG + 1), '');
            IF (POSITION('!' IN EP) > 0) THEN EP = SUBSTRING(EP FROM 1 FOR POSITION('!' IN EP) - 1);
            BASE = UPPER(MODULE);
            IF (BASE = 'SANVEL_UDR' AND MODULE <> 'sanvel_udr') THEN
            BEGIN
                MODULE_NAMES_JUDGED = 1;
                FINDINGS = FINDINGS || IIF(SYS = 'Windows', CAST('|warning' AS VARCHAR(10)), '|error') || ': module ''' || MODULE
                    || ''' is not found on Linux, where the module is sanvel_udr (case matters)';
            END
        END
        ELSE
        BEGIN
            EP = COALESCE(ENTRY, '');
            -- The file name without its folder. Linux looks for it as
            -- written (and with .so added), Windows in any case (and with
            -- .dll added).
            BASE = COALESCE(MODULE, '');
            WHILE (POSITION('/' IN BASE) > 0) DO BASE = SUBSTRING(BASE FROM POSITION('/' IN BASE) + 1);
            WHILE (POSITION('\' IN BASE) > 0) DO BASE = SUBSTRING(BASE FROM POSITION('\' IN BASE) + 1);
            IF (UPPER(BASE) IN ('SANVEL', 'SANVEL.DLL', 'SANVEL.SO')) THEN
            BEGIN
                IF (BASE <> 'SANVEL') THEN MODULE_NAMES_JUDGED = 1;
                IF (BASE = 'SANVEL.so') THEN
                    FINDINGS = FINDINGS || IIF(SYS = 'Windows', '|error: module name ''' || MODULE
                        || ''' is not found on Windows, which looks for a DLL; declare MODULE_NAME ''SANVEL''',
                        '|warning: module name ''' || MODULE || ''' is found on Linux only; ''SANVEL'' is found on both');
                ELSE IF (UPPER(BASE) = 'SANVEL.SO') THEN
                    FINDINGS = FINDINGS || '|error: module name ''' || MODULE || ''' is found on no system: '
                        || 'Linux looks for ' || BASE || ', the module is SANVEL.so, and Windows for a DLL';
                ELSE IF (UPPER(BASE) = 'SANVEL.DLL') THEN
                    FINDINGS = FINDINGS || IIF(SYS = 'Linux', '|error: module name ''' || MODULE
                        || ''' is not found on Linux, where the module is SANVEL.so; declare MODULE_NAME ''SANVEL''',
                        '|warning: module name ''' || MODULE || ''' is found on Windows only; ''SANVEL'' is found on both');
                ELSE IF (BASE <> 'SANVEL') THEN
                    FINDINGS = FINDINGS || IIF(SYS = 'Linux', CAST('|error' AS VARCHAR(10)), '|warning') || ': module name ''' || MODULE
                        || ''' is found on Windows only: Linux looks for ' || BASE || '.so, the module is SANVEL.so'
                        || IIF(SYS = 'Linux', CAST('; declare MODULE_NAME ''SANVEL''' AS VARCHAR(40)), '');
                IF (BASE <> MODULE) THEN
                    FINDINGS = FINDINGS || '|warning: module name ''' || MODULE || ''' names a folder: the server '
                        || 'loads it from there only where that folder exists and UdfAccess allows it';
                BASE = 'SANVEL';
            END
        END

        IF ((UDR = 1 AND BASE = 'SANVEL_UDR') OR (UDR = 0 AND BASE = 'SANVEL')) THEN
        BEGIN
            FUNCTIONS = FUNCTIONS + 1;
            -- The name as a statement writes it; on 6.0 within its schema
            -- (shown when it is not PUBLIC, always named in statements).
            SHOWN_NAME = IIF(PKG IS NULL, '', IIF(PKG SIMILAR TO '[A-Z][A-Z0-9_$]*', PKG,
                    '"' || REPLACE(PKG, '"', '""') || '"') || '.')
                || IIF(FNAME SIMILAR TO '[A-Z][A-Z0-9_$]*', FNAME, '"' || REPLACE(FNAME, '"', '""') || '"');
            FIX_NAME = IIF(SCHEMA_NAME IS NULL, '', IIF(SCHEMA_NAME SIMILAR TO '[A-Z][A-Z0-9_$]*', SCHEMA_NAME,
                    '"' || REPLACE(SCHEMA_NAME, '"', '""') || '"') || '.') || SHOWN_NAME;
            IF (SCHEMA_NAME IS NOT NULL AND SCHEMA_NAME <> 'PUBLIC') THEN SHOWN_NAME = FIX_NAME;
            IF (UDR = 0 AND MAJOR >= LEGACY_FAILS_FROM) THEN FINDINGS = FINDINGS || '|error: ' || LEGACY_FAILURE;
            CANON = TRIM(CASE UPPER(EP)
                WHEN 'LOWER' THEN 'Lower' WHEN 'REPSUB' THEN 'RepSub'
                WHEN 'GETPALATA' THEN 'GetPalata' WHEN 'GETHBS' THEN 'GetHBS'
                WHEN 'GETBRIGADA' THEN 'GetBrigada' WHEN 'GETAGESTR' THEN 'GetAgeStr'
                WHEN 'GETAGE' THEN 'GetAge' WHEN 'GETFIO' THEN 'GetFio'
                WHEN 'GETALIAS' THEN 'GetAlias' END);
            IF (CANON IS NULL) THEN
                FINDINGS = FINDINGS || '|error: entry point ''' || EP || ''' is not exported by the module';
            ELSE
            BEGIN
                IF (POSITION('|' || CANON || '|' IN DECLARED) = 0) THEN DECLARED = DECLARED || CANON || '|';
                IF (EP <> CANON) THEN
                    FINDINGS = FINDINGS || '|error: entry point ''' || EP || ''' is not exported: the module exports '''
                        || CANON || ''' (case matters)';

                -- What the entry point reads: texts (T) and 16-bit integers
                -- (S), and the lengths the shipped declarations give them;
                -- the result's length (GetAge: an integer); the shipped
                -- declaration's arguments, for the statements that fix it.
                FIX_UDR = IIF(UDR = 1 OR MAJOR >= LEGACY_FAILS_FROM, 1, 0);
                ARG_COUNT = CASE CANON WHEN 'Lower' THEN 1 WHEN 'RepSub' THEN 3 WHEN 'GetPalata' THEN 2
                    WHEN 'GetHBS' THEN 1 WHEN 'GetBrigada' THEN 5 WHEN 'GetFio' THEN 1 ELSE 2 END;
                RESULT_LENGTH = CASE CANON WHEN 'Lower' THEN 200 WHEN 'RepSub' THEN 5000 WHEN 'GetPalata' THEN 30
                    WHEN 'GetHBS' THEN 1 WHEN 'GetBrigada' THEN 200 WHEN 'GetAgeStr' THEN 3
                    WHEN 'GetFio' THEN 200 WHEN 'GetAlias' THEN 250 END;
                KINDS = '';
                LENGTHS = '';
                FIX_ARGS = '';
                POS = 1;
                WHILE (POS <= ARG_COUNT) DO
                BEGIN
                    ARG_KIND = IIF((CANON = 'GetPalata' AND POS = 2) OR CANON = 'GetHBS' OR (CANON = 'GetBrigada' AND POS = 5), 'S', 'T');
                    ARG_LENGTH = CASE CANON WHEN 'Lower' THEN 200 WHEN 'RepSub' THEN IIF(POS = 1, 5000, 255)
                        WHEN 'GetPalata' THEN 4000 WHEN 'GetBrigada' THEN 200 WHEN 'GetAgeStr' THEN 64
                        WHEN 'GetAge' THEN 64 ELSE 250 END;
                    ARG_NAME = TRIM(CASE CANON
                        WHEN 'Lower' THEN 'TEXT'
                        WHEN 'RepSub' THEN DECODE(POS, 1, CAST('TEXT' AS VARCHAR(20)), 2, 'SEARCH', 'REPLACEMENT')
                        WHEN 'GetPalata' THEN IIF(POS = 1, CAST('LIST' AS VARCHAR(20)), 'ITEM')
                        WHEN 'GetHBS' THEN 'FLAG'
                        WHEN 'GetBrigada' THEN IIF(POS = 5, 'PREFIX', 'MEMBER' || POS)
                        WHEN 'GetFio' THEN 'FULL_NAME'
                        WHEN 'GetAlias' THEN IIF(POS = 1, CAST('NAME' AS VARCHAR(20)), 'ALIAS')
                        ELSE IIF(POS = 1, CAST('BIRTH' AS VARCHAR(20)), 'REFERENCE') END);
                    KINDS = KINDS || ARG_KIND;
                    LENGTHS = LENGTHS || LPAD(ARG_LENGTH, 5, '0');
                    FIX_ARGS = FIX_ARGS || '|    ' || IIF(FIX_UDR = 1, ARG_NAME || ' ', '')
                        || IIF(ARG_KIND = 'S', 'SMALLINT',
                               IIF(FIX_UDR = 1, 'VARCHAR(', 'CSTRING(') || ARG_LENGTH || ') CHARACTER SET WIN1251')
                        || IIF(POS < ARG_COUNT, ',', IIF(FIX_UDR = 1, ')', CAST('' AS VARCHAR(1))));
                    POS = POS + 1;
                END

                ARGS = 0;
                L1 = 0; L2 = 0; L3 = 0; L4 = 0;
                IF (RETURN_ARG <> 0) THEN
                    FINDINGS = FINDINGS || '|error: the result is RETURNS PARAMETER ' || RETURN_ARG
                        || ': the module never writes into its arguments, it returns its result';
                -- The arguments and the result, as the server passes them;
                -- a length in characters (2.5 keeps only the bytes of some).
                ARGUMENTS_QUERY = 'SELECT A.RDB$ARGUMENT_POSITION, A.RDB$MECHANISM, '
                    || IIF(MAJOR >= 3, 'COALESCE(A.RDB$FIELD_TYPE, D.RDB$FIELD_TYPE), COALESCE(A.RDB$FIELD_SCALE, '
                        || 'D.RDB$FIELD_SCALE, 0), COALESCE(A.RDB$CHARACTER_LENGTH, D.RDB$CHARACTER_LENGTH, '
                        || 'A.RDB$FIELD_LENGTH, D.RDB$FIELD_LENGTH), ',
                        'A.RDB$FIELD_TYPE, COALESCE(A.RDB$FIELD_SCALE, 0), COALESCE(A.RDB$CHARACTER_LENGTH, '
                        || 'A.RDB$FIELD_LENGTH / C.RDB$BYTES_PER_CHARACTER, A.RDB$FIELD_LENGTH), ')
                    || 'TRIM(C.RDB$CHARACTER_SET_NAME) FROM RDB$FUNCTION_ARGUMENTS A '
                    || IIF(MAJOR >= 3, 'LEFT JOIN RDB$FIELDS D ON D.RDB$FIELD_NAME = A.RDB$FIELD_SOURCE '
                        || IIF(MAJOR >= 6, 'AND D.RDB$SCHEMA_NAME = A.RDB$FIELD_SOURCE_SCHEMA_NAME ', '')
                        || 'LEFT JOIN RDB$CHARACTER_SETS C '
                        || 'ON C.RDB$CHARACTER_SET_ID = COALESCE(A.RDB$CHARACTER_SET_ID, D.RDB$CHARACTER_SET_ID) ',
                        'LEFT JOIN RDB$CHARACTER_SETS C ON C.RDB$CHARACTER_SET_ID = A.RDB$CHARACTER_SET_ID ')
                    || 'WHERE A.RDB$FUNCTION_NAME = ''' || REPLACE(FNAME, '''', '''''') || ''''
                    || IIF(MAJOR >= 3, ' AND A.RDB$PACKAGE_NAME ' || IIF(PKG IS NULL, 'IS NULL',
                        '= ''' || REPLACE(PKG, '''', '''''') || ''''), '')
                    || IIF(MAJOR >= 6, ' AND A.RDB$SCHEMA_NAME = ''' || REPLACE(SCHEMA_NAME, '''', '''''') || '''', '')
                    || ' ORDER BY IIF(A.RDB$ARGUMENT_POSITION = 0, 1, 0), A.RDB$ARGUMENT_POSITION';
                FOR EXECUTE STATEMENT ARGUMENTS_QUERY INTO APOS, MECH, FTYPE, SCALE, LEN, CS
                DO
                BEGIN
                    DIGITS = 0 - SCALE;
                    TNAME = TRIM(CASE
                        WHEN FTYPE IN (7, 8, 16) AND SCALE <> 0 THEN
                            'NUMERIC(' || DECODE(FTYPE, 7, 4, 8, 9, 18) || ',' || DIGITS || ')'
                        WHEN FTYPE = 7 THEN 'SMALLINT' WHEN FTYPE = 8 THEN 'INTEGER' WHEN FTYPE = 16 THEN 'BIGINT'
                        WHEN FTYPE = 10 THEN 'FLOAT' WHEN FTYPE = 27 THEN 'DOUBLE PRECISION' WHEN FTYPE = 12 THEN 'DATE'
                        WHEN FTYPE = 13 THEN 'TIME' WHEN FTYPE = 35 THEN 'TIMESTAMP' WHEN FTYPE = 23 THEN 'BOOLEAN'
                        WHEN FTYPE = 261 THEN 'BLOB' WHEN FTYPE = 14 THEN 'CHAR(' || LEN || ')'
                        WHEN FTYPE = 37 THEN 'VARCHAR(' || LEN || ')' WHEN FTYPE = 40 THEN 'CSTRING(' || LEN || ')'
                        ELSE 'a value of type ' || FTYPE END);
                    -- Whether a text in character set CS reaches the module
                    -- as other bytes than Windows-1251 (NONE and OCTETS pass
                    -- the bytes as they are, which in a NONE or WIN1251
                    -- database are Windows-1251 already).
                    OTHER_BYTES = IIF(CS IS DISTINCT FROM 'WIN1251'
                        AND NOT (CS IN ('NONE', 'OCTETS') AND DB_CHARSET IN ('NONE', 'WIN1251')), 1, 0);
                    -- With RETURNS PARAMETER n every declared value is an argument.
                    IF (APOS <> RETURN_ARG OR RETURN_ARG <> 0) THEN
                    BEGIN
                        -- An argument. Legacy: the server passes exactly what
                        -- the declaration says. UDR: the server converts to
                        -- what the entry point takes.
                        ARGS = ARGS + 1;
                        WHAT = 'argument ' || APOS;
                        IF (ARGS <= ARG_COUNT AND SUBSTRING(KINDS FROM ARGS FOR 1) = 'T') THEN
                        BEGIN
                            ARG_LENGTH = CAST(SUBSTRING(LENGTHS FROM ARGS * 5 - 4 FOR 5) AS INTEGER);
                            -- The most of a text the legacy entry point reads
                            -- or gives back: Lower reads 200 characters, and
                            -- RepSub's result holds 5000 (0: the whole text).
                            READ_LENGTH = CASE CANON WHEN 'Lower' THEN 200 WHEN 'RepSub' THEN IIF(ARGS = 1, 5000, 0)
                                ELSE 0 END;
                            IF (ARGS = 1) THEN L1 = LEN;
                            IF (ARGS = 2) THEN L2 = LEN;
                            IF (ARGS = 3) THEN L3 = LEN;
                            IF (ARGS = 4) THEN L4 = LEN;
                            IF (UDR = 0 AND MECH IN (2, 3, 4)) THEN
                                FINDINGS = FINDINGS || '|error: ' || WHAT
                                    || ' is passed by descriptor: the entry point reads the address of a text';
                            ELSE IF (UDR = 0 AND MECH = 0) THEN
                                FINDINGS = FINDINGS || '|error: ' || WHAT
                                    || ' is passed by value: the entry point reads the address of a text';
                            ELSE IF (UDR = 0 AND FTYPE = 14) THEN
                                FINDINGS = FINDINGS || '|error: ' || WHAT || ' is ' || TNAME
                                    || ', which the server pads with blanks and need not end with a zero byte: '
                                    || 'the module reads the blanks as text; declare CSTRING(' || LEN || ')';
                            ELSE IF (UDR = 0 AND FTYPE = 37) THEN
                                FINDINGS = FINDINGS || '|error: ' || WHAT || ' is ' || TNAME
                                    || ', which starts with its length and has no end byte: declare CSTRING(' || LEN || ')';
                            ELSE IF (UDR = 0 AND FTYPE <> 40) THEN
                                FINDINGS = FINDINGS || '|error: ' || WHAT || ' is ' || TNAME
                                    || ': the entry point reads a text; declare CSTRING(' || ARG_LENGTH || ')';
                            ELSE
                            BEGIN
                                IF (UDR = 0 AND OTHER_BYTES = 1) THEN
                                    FINDINGS = FINDINGS || '|warning: ' || WHAT || ' is in ' || COALESCE(CS, 'NONE')
                                        || ' (a text declared without a character set is in the database''s): '
                                        || 'Cyrillic reaches the module as other bytes than Windows-1251; '
                                        || 'declare CHARACTER SET WIN1251';
                                IF (UDR = 0 AND READ_LENGTH > 0 AND LEN > READ_LENGTH) THEN
                                    FINDINGS = FINDINGS || '|error: ' || WHAT || ' holds ' || LEN
                                        || ' characters, the module ' || IIF(CANON = 'RepSub', CAST('gives back' AS VARCHAR(10)), 'reads')
                                        || ' only ' || READ_LENGTH || ': a longer text comes back cut to '
                                        || READ_LENGTH || ' without an error; declare CSTRING(' || ARG_LENGTH || ')';
                                ELSE IF (FTYPE IN (14, 37, 40) AND LEN < ARG_LENGTH) THEN
                                    FINDINGS = FINDINGS || '|warning: ' || WHAT || ' holds ' || LEN
                                        || ' characters (' || IIF(UDR = 1, CAST('declare_sanvel_udr.sql' AS VARCHAR(30)),
                                        'declare_sanvel.sql') || ': ' || ARG_LENGTH
                                        || '): a longer value fails with the server''s string truncation error';
                                IF (UDR = 1 AND FTYPE IN (14, 37, 40) AND LEN > ARG_LENGTH) THEN
                                    FINDINGS = FINDINGS || '|warning: ' || WHAT || ' holds ' || LEN
                                        || ' characters, the entry point takes ' || ARG_LENGTH
                                        || ': a longer value fails with the server''s string truncation error';
                            END
                        END
                        ELSE IF (ARGS <= ARG_COUNT) THEN
                        BEGIN
                            IF (UDR = 1) THEN
                            BEGIN
                                IF (FTYPE <> 7 OR SCALE <> 0) THEN
                                    FINDINGS = FINDINGS || '|warning: ' || WHAT || ' is ' || TNAME
                                        || ': the server converts it to SMALLINT, and a value outside '
                                        || '-32768..32767 fails with its numeric overflow error';
                            END
                            ELSE IF (MECH IN (2, 3, 4)) THEN
                                FINDINGS = FINDINGS || '|error: ' || WHAT
                                    || ' is passed by descriptor: the entry point reads the address of a 16-bit integer';
                            ELSE IF (MECH = 0) THEN
                                FINDINGS = FINDINGS || '|error: ' || WHAT
                                    || ' is passed by value: the entry point reads the address of a 16-bit integer';
                            ELSE IF (FTYPE IN (7, 8, 16) AND SCALE <> 0) THEN
                                FINDINGS = FINDINGS || '|error: ' || WHAT || ' is ' || TNAME
                                    || ': the module reads the unscaled number (1 arrives as '
                                    || '1' || RPAD('', DIGITS, '0') || '); declare SMALLINT';
                            ELSE IF (FTYPE IN (8, 16)) THEN
                                FINDINGS = FINDINGS || '|warning: ' || WHAT || ' is ' || TNAME
                                    || ': the module reads its low 16 bits, so a value outside -32768..32767 '
                                    || 'gives another value''s answer; SMALLINT is what it reads';
                            ELSE IF (FTYPE <> 7) THEN
                                FINDINGS = FINDINGS || '|error: ' || WHAT || ' is ' || TNAME
                                    || ': the entry point reads a 16-bit integer; declare SMALLINT';
                        END
                    END
                    ELSE IF (UDR = 0 AND MECH < 0) THEN
                        FINDINGS = FINDINGS || '|error: the result is FREE_IT, but the module''s results are not '
                            || 'the server''s to free: Firebird 3 and later refuse every call ("Bad written UDF '
                            || 'detected"), older servers corrupt their memory; declare it without FREE_IT';
                    ELSE IF (CANON = 'GetAge') THEN
                    BEGIN
                        IF (UDR = 1) THEN
                        BEGIN
                            IF (FTYPE = 7 AND SCALE = 0) THEN
                                FINDINGS = FINDINGS || '|warning: the result is SMALLINT: an age over 32767 fails '
                                    || 'with the server''s numeric overflow error';
                            ELSE IF (FTYPE NOT IN (8, 16) OR SCALE <> 0) THEN
                                FINDINGS = FINDINGS || '|warning: the result is ' || TNAME
                                    || ': the server converts the age to it';
                        END
                        ELSE IF (MECH IN (2, 3, 4)) THEN
                            FINDINGS = FINDINGS || '|error: the result is passed by descriptor: the entry point '
                                || 'returns a 32-bit integer; declare RETURNS INTEGER BY VALUE';
                        ELSE IF (MECH <> 0) THEN
                            FINDINGS = FINDINGS || '|error: the result is ' || TNAME || ' by reference: the server '
                                || 'would read the age as an address and crash; declare RETURNS INTEGER BY VALUE';
                        ELSE IF (FTYPE = 7 AND SCALE = 0) THEN
                            FINDINGS = FINDINGS || '|warning: the result is SMALLINT: an age over 32767 comes back '
                                || 'negative; INTEGER is what the entry point returns';
                        ELSE IF (FTYPE <> 8 OR SCALE <> 0) THEN
                            FINDINGS = FINDINGS || '|error: the result is ' || TNAME || ': the entry point returns '
                                || 'a 32-bit integer; declare RETURNS INTEGER BY VALUE';
                    END
                    ELSE
                    BEGIN
                        IF (UDR = 1) THEN
                        BEGIN
                            IF (FTYPE NOT IN (14, 37, 40)) THEN
                                FINDINGS = FINDINGS || '|error: the result is ' || TNAME || ': the function''s text '
                                    || 'does not convert to it; declare RETURNS VARCHAR(' || RESULT_LENGTH || ')';
                        END
                        ELSE IF (MECH IN (2, 3, 4)) THEN
                            FINDINGS = FINDINGS || '|error: the result is passed by descriptor: the entry point '
                                || 'returns the address of a text';
                        ELSE IF (MECH = 0) THEN
                            FINDINGS = FINDINGS || '|error: the result is BY VALUE: the server would take the '
                                || 'address of the text as its value';
                        ELSE IF (FTYPE = 14) THEN
                            FINDINGS = FINDINGS || '|error: the result is ' || TNAME || ': the server reads all '
                                || LEN || ' bytes, past the end of the text; declare CSTRING(' || LEN || ')';
                        ELSE IF (FTYPE = 37) THEN
                            FINDINGS = FINDINGS || '|error: the result is ' || TNAME || ': the server reads the '
                                || 'first two bytes of the text as a length; declare CSTRING(' || LEN || ')';
                        ELSE IF (FTYPE <> 40) THEN
                            FINDINGS = FINDINGS || '|error: the result is ' || TNAME || ': the entry point '
                                || 'returns the address of a text; declare CSTRING(' || RESULT_LENGTH || ')';
                        ELSE IF (OTHER_BYTES = 1) THEN
                            FINDINGS = FINDINGS || '|warning: the result is in ' || COALESCE(CS, 'NONE')
                                || ' (a text declared without a character set is in the database''s): '
                                || 'the module''s Windows-1251 Cyrillic is read as other characters or refused; '
                                || 'declare CHARACTER SET WIN1251';
                        IF (FTYPE IN (14, 37, 40)) THEN
                        BEGIN
                            -- The longest text the function can give for
                            -- arguments of the declared lengths.
                            LONGEST = CASE CANON
                                WHEN 'Lower' THEN MINVALUE(200, L1)
                                WHEN 'RepSub' THEN 5000
                                WHEN 'GetPalata' THEN MINVALUE(30, L1)
                                WHEN 'GetHBS' THEN 1
                                WHEN 'GetBrigada' THEN MINVALUE(200, L1 + L2 + L3 + L4 + 3)
                                WHEN 'GetAgeStr' THEN 3
                                WHEN 'GetFio' THEN MINVALUE(200, L1 + 1)  -- 'A B C' gives 'A B.C.'
                                WHEN 'GetAlias' THEN MAXVALUE(L1, L2) END;
                            IF (LEN < LONGEST) THEN
                                FINDINGS = FINDINGS || '|warning: the result holds ' || LEN
                                    || ' characters, the function can give ' || LONGEST
                                    || ': a longer result fails with the server''s string truncation error';
                        END
                    END
                END
                IF (ARGS < ARG_COUNT) THEN
                    FINDINGS = FINDINGS || '|error: ' || ARGS || ' argument' || IIF(ARGS = 1, CAST('' AS VARCHAR(1)), 's')
                        || ' declared, the entry point reads ' || ARG_COUNT || IIF(UDR = 1, CAST('' AS VARCHAR(60)),
                        ': it would read addresses that were never passed');
                ELSE IF (ARGS > ARG_COUNT) THEN
                    FINDINGS = FINDINGS || '|warning: ' || ARGS || ' arguments declared, the entry point reads '
                        || ARG_COUNT || ': the others are passed and never read';

                -- The shipped declaration of the entry point under its SQL
                -- name, as lines separated by '|'.
                -- A long name goes on a line of its own.
                SEP = IIF(CHAR_LENGTH(FIX_NAME) > 40, CAST('|    ' AS VARCHAR(5)), ' ');
                IF (FIX_UDR = 1) THEN
                    FIX = 'CREATE OR ALTER FUNCTION' || SEP || FIX_NAME || ' (';
                ELSE
                    FIX = 'DROP EXTERNAL FUNCTION' || SEP || FIX_NAME || ';|DECLARE EXTERNAL FUNCTION' || SEP || FIX_NAME;
                FIX = FIX || FIX_ARGS || '|    RETURNS '
                    || IIF(CANON = 'GetAge', IIF(FIX_UDR = 1, CAST('INTEGER' AS VARCHAR(20)), 'INTEGER BY VALUE'),
                        IIF(FIX_UDR = 1, 'VARCHAR(', 'CSTRING(') || RESULT_LENGTH || ') CHARACTER SET WIN1251')
                    || IIF(FIX_UDR = 1, '|    EXTERNAL NAME ''sanvel_udr!' || CANON || ''' ENGINE UDR;',
                        '|    ENTRY_POINT ''' || CANON || ''' MODULE_NAME ''SANVEL'';') || '|';
            END

            -- One line per finding, the errors first, each wrapped at 78
            -- characters, continued lines indented.
            IF (FINDINGS = '') THEN FINDINGS = '|ok';
            ERRORS = 0;
            WARNINGS = 0;
            FINDINGS = FINDINGS || '|';
            POS = 0;
            WHILE (POS < 3) DO
            BEGIN
                WHAT = DECODE(POS, 0, CAST('|error:' AS VARCHAR(20)), 1, '|warning:', '|ok');
                FINDING = FINDINGS;
                WHILE (POSITION(WHAT IN FINDING) > 0) DO
                BEGIN
                    FINDING = SUBSTRING(FINDING FROM POSITION(WHAT IN FINDING) + 1);
                    TEXT = RPAD(SHOWN_NAME, MAXVALUE(NAME_WIDTH, CHAR_LENGTH(SHOWN_NAME))) || ' '
                        || RPAD(ENTRY, MAXVALUE(ENTRY_WIDTH, CHAR_LENGTH(ENTRY))) || ' '
                        || SUBSTRING(FINDING FROM 1 FOR POSITION('|' IN FINDING) - 1);
                    WHILE (CHAR_LENGTH(TEXT) > 78) DO
                    BEGIN
                        CUT = 78;
                        WHILE (CUT > 12 AND SUBSTRING(TEXT FROM CUT + 1 FOR 1) <> ' ') DO CUT = CUT - 1;
                        IF (CUT = 12) THEN CUT = 78;
                        LINE = TRIM(TRAILING FROM SUBSTRING(TEXT FROM 1 FOR CUT));
                        SUSPEND;
                        TEXT = '        ' || TRIM(LEADING FROM SUBSTRING(TEXT FROM CUT + 1));
                    END
                    LINE = TEXT;
                    SUSPEND;
                    IF (POS = 0) THEN ERRORS = ERRORS + 1;
                    IF (POS = 1) THEN WARNINGS = WARNINGS + 1;
                END
                POS = POS + 1;
            END
            IF (ERRORS > 0) THEN
            BEGIN
                ERRED_COUNT = ERRED_COUNT + 1;
                IF (CANON IS NOT NULL) THEN TO_FIX = TO_FIX || FIX;
            END
            ELSE IF (WARNINGS > 0) THEN WARNED_COUNT = WARNED_COUNT + 1;
            ELSE OK_COUNT = OK_COUNT + 1;
        END
    END

    WHILE (NINE <> '') DO
    BEGIN
        EP = SUBSTRING(NINE FROM 1 FOR POSITION(' ' IN NINE) - 1);
        NINE = SUBSTRING(NINE FROM POSITION(' ' IN NINE) + 1);
        IF (POSITION('|' || EP || '|' IN DECLARED) = 0) THEN MISSING = MISSING || IIF(MISSING = '', CAST('' AS VARCHAR(2)), ', ') || EP;
    END
    -- Lines of at most 78 characters, as above.
    TEXT = IIF(MISSING = '', 'Every one of the nine entry points is declared.', 'Not declared: ' || MISSING || '.');
    IF (MODULE_NAMES_JUDGED = 1) THEN
        TEXT = TEXT || '|Module names judged for ' || COALESCE(SYS || ': the database file name starts with '
            || IIF(SYS = 'Linux', '/', SUBSTRING(DB_FILE FROM 1 FOR 3)), 'both Linux and Windows: the database '
            || 'file name ''' || DB_FILE || ''' tells neither') || '.';
    TEXT = TEXT || '|';
    WHILE (TEXT <> '') DO
    BEGIN
        FINDING = SUBSTRING(TEXT FROM 1 FOR POSITION('|' IN TEXT) - 1);
        TEXT = SUBSTRING(TEXT FROM POSITION('|' IN TEXT) + 1);
        WHILE (CHAR_LENGTH(FINDING) > 78) DO
        BEGIN
            CUT = 78;
            WHILE (CUT > 12 AND SUBSTRING(FINDING FROM CUT + 1 FOR 1) <> ' ') DO CUT = CUT - 1;
            IF (CUT = 12) THEN CUT = 78;
            LINE = TRIM(TRAILING FROM SUBSTRING(FINDING FROM 1 FOR CUT));
            SUSPEND;
            FINDING = '        ' || TRIM(LEADING FROM SUBSTRING(FINDING FROM CUT + 1));
        END
        LINE = FINDING;
        SUSPEND;
    END
    LINE = 'Summary: ' || FUNCTIONS || ' function' || IIF(FUNCTIONS = 1, CAST('' AS VARCHAR(1)), 's') || ', ' || OK_COUNT || ' ok, '
        || WARNED_COUNT || ' with warnings, ' || ERRED_COUNT || ' with errors.';
    SUSPEND;

    IF (TO_FIX <> '') THEN
    BEGIN
        -- Comments, so that everything from here on can be run as a script.
        LINE = '-- To fix the errors, run the statements below as a script. DROP is';
        SUSPEND;
        LINE = '-- refused while a view, procedure or trigger uses the function: change';
        SUSPEND;
        LINE = '-- or drop those first and create them again afterwards, or run';
        SUSPEND;
        LINE = '-- declare_sanvel_udr.sql instead (the UDR edition, Linux and Windows),';
        SUSPEND;
        LINE = '-- which alters each function in place.';
        SUSPEND;
        -- A statement's lines are not wrapped: a long name stays whole.
        WHILE (TO_FIX <> '') DO
        BEGIN
            FINDING = SUBSTRING(TO_FIX FROM 1 FOR POSITION('|' IN TO_FIX) - 1);
            TO_FIX = SUBSTRING(TO_FIX FROM POSITION('|' IN TO_FIX) + 1);
            LINE = SUBSTRING(FINDING FROM 1 FOR 78);
            SUSPEND;
        END
        LINE = 'COMMIT;';
        SUSPEND;
    END
END^

SET TERM ; ^
COMMIT;
