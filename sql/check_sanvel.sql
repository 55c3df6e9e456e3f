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
 * (isql-fb -i check_sanvel.sql /path/to/db.fdb). Firebird 3.0, 4.0 and 5.0,
 * Linux and Windows, any database character set, SQL dialect 3 or 1.
 *
 * It looks at every function whose module is SANVEL (any case, with or
 * without a folder or an extension) and every UDR function of the module
 * sanvel_udr, and prints one line per finding:
 *     SQL name, the entry point it names, ok | warning: ... | error: ...
 * then the entry points that no function names, a summary, and, when there
 * are errors, the statements that declare those functions again as
 * declare_sanvel.sql (or declare_sanvel_udr.sql) does.
 *
 * error:   a call fails, gives wrong answers or can bring the server down
 *          (FREE_IT on a result, an entry point the module does not export,
 *          an argument or result of a kind the entry point cannot read);
 * warning: works, but some values fail or come out otherwise (character set,
 *          lengths, a module name that fits one system only);
 * ok:      declared as the shipped scripts declare it, or harmlessly otherwise.
 */
SET HEADING OFF;
COMMIT;
SET TRANSACTION READ ONLY;
SET TERM ^ ;

EXECUTE BLOCK RETURNS (LINE VARCHAR(78))
AS
    DECLARE FUNCTION CANONICAL(EP VARCHAR(255)) RETURNS VARCHAR(20)
    AS
    BEGIN
        RETURN CASE UPPER(EP)
            WHEN 'LOWER' THEN 'Lower' WHEN 'REPSUB' THEN 'RepSub'
            WHEN 'GETPALATA' THEN 'GetPalata' WHEN 'GETHBS' THEN 'GetHBS'
            WHEN 'GETBRIGADA' THEN 'GetBrigada' WHEN 'GETAGESTR' THEN 'GetAgeStr'
            WHEN 'GETAGE' THEN 'GetAge' WHEN 'GETFIO' THEN 'GetFio'
            WHEN 'GETALIAS' THEN 'GetAlias' END;
    END

    -- What each entry point reads: texts (T) and 16-bit integers (S), and
    -- the lengths the shipped declarations give them.
    DECLARE FUNCTION ARG_COUNT(EP VARCHAR(20)) RETURNS INTEGER
    AS
    BEGIN
        RETURN CASE EP WHEN 'Lower' THEN 1 WHEN 'RepSub' THEN 3 WHEN 'GetPalata' THEN 2
            WHEN 'GetHBS' THEN 1 WHEN 'GetBrigada' THEN 5 WHEN 'GetFio' THEN 1 ELSE 2 END;
    END

    DECLARE FUNCTION ARG_KIND(EP VARCHAR(20), POS INTEGER) RETURNS CHAR(1)
    AS
    BEGIN
        RETURN IIF((EP = 'GetPalata' AND POS = 2) OR EP = 'GetHBS' OR (EP = 'GetBrigada' AND POS = 5), 'S', 'T');
    END

    DECLARE FUNCTION ARG_LENGTH(EP VARCHAR(20), POS INTEGER) RETURNS INTEGER
    AS
    BEGIN
        RETURN CASE EP WHEN 'Lower' THEN 200 WHEN 'RepSub' THEN IIF(POS = 1, 5000, 255)
            WHEN 'GetPalata' THEN 4000 WHEN 'GetBrigada' THEN 200 WHEN 'GetAgeStr' THEN 64
            WHEN 'GetAge' THEN 64 ELSE 250 END;
    END

    DECLARE FUNCTION ARG_NAME(EP VARCHAR(20), POS INTEGER) RETURNS VARCHAR(20)
    AS
    BEGIN
        RETURN CASE EP
            WHEN 'Lower' THEN 'TEXT'
            WHEN 'RepSub' THEN DECODE(POS, 1, CAST('TEXT' AS VARCHAR(20)), 2, 'SEARCH', 'REPLACEMENT')
            WHEN 'GetPalata' THEN IIF(POS = 1, CAST('LIST' AS VARCHAR(20)), 'ITEM')
            WHEN 'GetHBS' THEN 'FLAG'
            WHEN 'GetBrigada' THEN IIF(POS = 5, 'PREFIX', 'MEMBER' || POS)
            WHEN 'GetFio' THEN 'FULL_NAME'
            WHEN 'GetAlias' THEN IIF(POS = 1, CAST('NAME' AS VARCHAR(20)), 'ALIAS')
            ELSE IIF(POS = 1, CAST('BIRTH' AS VARCHAR(20)), 'REFERENCE') END;
    END

    -- The result length of the shipped declarations (GetAge: an integer).
    DECLARE FUNCTION RESULT_LENGTH(EP VARCHAR(20)) RETURNS INTEGER
    AS
    BEGIN
        RETURN CASE EP WHEN 'Lower' THEN 200 WHEN 'RepSub' THEN 5000 WHEN 'GetPalata' THEN 30
            WHEN 'GetHBS' THEN 1 WHEN 'GetBrigada' THEN 200 WHEN 'GetAgeStr' THEN 3
            WHEN 'GetFio' THEN 200 WHEN 'GetAlias' THEN 250 END;
    END

    -- The longest text the function can give for arguments of these lengths.
    DECLARE FUNCTION LONGEST_RESULT(EP VARCHAR(20), L1 INTEGER, L2 INTEGER, L3 INTEGER, L4 INTEGER)
        RETURNS INTEGER
    AS
    BEGIN
        RETURN CASE EP
            WHEN 'Lower' THEN MINVALUE(200, L1)
            WHEN 'RepSub' THEN 5000
            WHEN 'GetPalata' THEN MINVALUE(30, L1)
            WHEN 'GetHBS' THEN 1
            WHEN 'GetBrigada' THEN MINVALUE(200, L1 + L2 + L3 + L4 + 3)
            WHEN 'GetAgeStr' THEN 3
            WHEN 'GetFio' THEN MINVALUE(200, L1 + 1)  -- 'A B C' gives 'A B.C.'
            WHEN 'GetAlias' THEN MAXVALUE(L1, L2) END;
    END

    DECLARE FUNCTION TYPE_NAME(FTYPE INTEGER, SCALE INTEGER, LEN INTEGER) RETURNS VARCHAR(40)
    AS
        DECLARE DIGITS INTEGER;  -- an integer variable: dialect 1 computes 0 - SCALE as a double
    BEGIN
        DIGITS = 0 - SCALE;
        IF (FTYPE IN (7, 8, 16) AND SCALE <> 0) THEN RETURN 'NUMERIC(' || DECODE(FTYPE, 7, 4, 8, 9, 18) || ',' || DIGITS || ')';
        RETURN CASE FTYPE
            WHEN 7 THEN 'SMALLINT' WHEN 8 THEN 'INTEGER' WHEN 16 THEN 'BIGINT'
            WHEN 10 THEN 'FLOAT' WHEN 27 THEN 'DOUBLE PRECISION' WHEN 12 THEN 'DATE'
            WHEN 13 THEN 'TIME' WHEN 35 THEN 'TIMESTAMP' WHEN 23 THEN 'BOOLEAN'
            WHEN 261 THEN 'BLOB' WHEN 14 THEN 'CHAR(' || LEN || ')'
            WHEN 37 THEN 'VARCHAR(' || LEN || ')' WHEN 40 THEN 'CSTRING(' || LEN || ')'
            ELSE 'a value of type ' || FTYPE END;
    END

    -- Whether a text in character set CS reaches the module as other bytes
    -- than Windows-1251 (NONE and OCTETS pass the bytes as they are, which
    -- in a NONE or WIN1251 database are Windows-1251 already).
    DECLARE FUNCTION NOT_WIN1251(CS VARCHAR(63), DB_CS VARCHAR(63)) RETURNS BOOLEAN
    AS
    BEGIN
        RETURN CS IS DISTINCT FROM 'WIN1251' AND NOT (CS IN ('NONE', 'OCTETS') AND DB_CS IN ('NONE', 'WIN1251'));
    END

    -- An SQL name as a statement must write it.
    DECLARE FUNCTION QUOTED(NAME VARCHAR(63)) RETURNS VARCHAR(130)
    AS
    BEGIN
        IF (NAME SIMILAR TO '[A-Z][A-Z0-9_$]*') THEN RETURN NAME;
        RETURN '"' || REPLACE(NAME, '"', '""') || '"';
    END

    -- A text as lines of at most 78 characters, continued lines indented.
    DECLARE PROCEDURE WRAPPED(TEXT VARCHAR(2000)) RETURNS (PIECE VARCHAR(78))
    AS
        DECLARE CUT INTEGER;
    BEGIN
        WHILE (CHAR_LENGTH(TEXT) > 78) DO
        BEGIN
            CUT = 78;
            WHILE (CUT > 12 AND SUBSTRING(TEXT FROM CUT + 1 FOR 1) <> ' ') DO CUT = CUT - 1;
            IF (CUT = 12) THEN CUT = 78;
            PIECE = TRIM(TRAILING FROM SUBSTRING(TEXT FROM 1 FOR CUT));
            SUSPEND;
            TEXT = '        ' || TRIM(LEADING FROM SUBSTRING(TEXT FROM CUT + 1));
        END
        PIECE = TEXT;
        SUSPEND;
    END

    DECLARE DB_CHARSET VARCHAR(63);
    DECLARE FNAME VARCHAR(63);
    DECLARE PKG VARCHAR(63);
    DECLARE SHOWN_NAME VARCHAR(130);
    DECLARE MODULE VARCHAR(255);
    DECLARE ENTRY VARCHAR(255);
    DECLARE ENGINE VARCHAR(63);
    DECLARE RETURN_ARG INTEGER;
    DECLARE UDR BOOLEAN;
    DECLARE BASE VARCHAR(255);
    DECLARE EP VARCHAR(255);
    DECLARE CANON VARCHAR(20);
    DECLARE POS INTEGER;
    DECLARE MECH INTEGER;
    DECLARE FTYPE INTEGER;
    DECLARE SCALE INTEGER;
    DECLARE LEN INTEGER;
    DECLARE CS VARCHAR(63);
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
    DECLARE SEP INTEGER;
    DECLARE ERRORS INTEGER;
    DECLARE WARNINGS INTEGER;
    DECLARE FUNCTIONS INTEGER = 0;
    DECLARE OK_COUNT INTEGER = 0;
    DECLARE WARNED_COUNT INTEGER = 0;
    DECLARE ERRED_COUNT INTEGER = 0;
    DECLARE DECLARED VARCHAR(200) = '|';
    DECLARE TO_FIX VARCHAR(8000) = '';
    DECLARE MISSING VARCHAR(200) = '';
    DECLARE N INTEGER;
    DECLARE NINE VARCHAR(200) = 'Lower RepSub GetPalata GetHBS GetBrigada GetAgeStr GetAge GetFio GetAlias ';
BEGIN
    SELECT COALESCE(TRIM(RDB$CHARACTER_SET_NAME), 'NONE') FROM RDB$DATABASE INTO DB_CHARSET;
    LINE = 'SANVEL declarations (database character set ' || DB_CHARSET || '):';
    SUSPEND;

    FOR SELECT TRIM(F.RDB$FUNCTION_NAME), TRIM(F.RDB$PACKAGE_NAME), TRIM(F.RDB$MODULE_NAME),
               TRIM(F.RDB$ENTRYPOINT), UPPER(TRIM(F.RDB$ENGINE_NAME)), COALESCE(F.RDB$RETURN_ARGUMENT, 0)
        FROM RDB$FUNCTIONS F
        WHERE COALESCE(F.RDB$SYSTEM_FLAG, 0) = 0
        ORDER BY F.RDB$PACKAGE_NAME NULLS FIRST, F.RDB$FUNCTION_NAME
        INTO FNAME, PKG, MODULE, ENTRY, ENGINE, RETURN_ARG
    DO
    BEGIN
        FINDINGS = '';
        UDR = (ENGINE IS NOT DISTINCT FROM 'UDR');
        -- The module and entry point: MODULE_NAME/ENTRY_POINT for a legacy
        -- declaration, 'module!entry[!info]' for a UDR one.
        IF (UDR) THEN
        BEGIN
            SEP = POSITION('!' IN COALESCE(ENTRY, ''));
            MODULE = IIF(SEP > 0, SUBSTRING(ENTRY FROM 1 FOR SEP - 1), '');
            EP = IIF(SEP > 0, SUBSTRING(ENTRY FROM SEP + 1), '');
            IF (POSITION('!' IN EP) > 0) THEN EP = SUBSTRING(EP FROM 1 FOR POSITION('!' IN EP) - 1);
            BASE = UPPER(MODULE);
            IF (BASE = 'SANVEL_UDR' AND MODULE <> 'sanvel_udr') THEN
                FINDINGS = FINDINGS || '|error: module ''' || MODULE
                    || ''' is not found on Linux, where the module is sanvel_udr (case matters)';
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
                IF (BASE = 'SANVEL.so') THEN
                    FINDINGS = FINDINGS || '|warning: module name ''' || MODULE
                        || ''' is found on Linux only; ''SANVEL'' is found on both';
                ELSE IF (UPPER(BASE) = 'SANVEL.SO') THEN
                    FINDINGS = FINDINGS || '|error: module name ''' || MODULE || ''' is found on no system: '
                        || 'Linux looks for ' || BASE || ', the module is SANVEL.so, and Windows for a DLL';
                ELSE IF (UPPER(BASE) = 'SANVEL.DLL') THEN
                    FINDINGS = FINDINGS || '|warning: module name ''' || MODULE
                        || ''' is found on Windows only; ''SANVEL'' is found on both';
                ELSE IF (BASE <> 'SANVEL') THEN
                    FINDINGS = FINDINGS || '|warning: module name ''' || MODULE || ''' is found on Windows only: '
                        || 'Linux looks for ' || BASE || '.so, the module is SANVEL.so';
                IF (BASE <> MODULE) THEN
                    FINDINGS = FINDINGS || '|warning: module name ''' || MODULE || ''' names a folder: the server '
                        || 'loads it from there only where that folder exists and UdfAccess allows it';
                BASE = 'SANVEL';
            END
        END

        IF ((UDR AND BASE = 'SANVEL_UDR') OR (NOT UDR AND BASE = 'SANVEL')) THEN
        BEGIN
            FUNCTIONS = FUNCTIONS + 1;
            SHOWN_NAME = IIF(PKG IS NULL, '', QUOTED(PKG) || '.') || QUOTED(FNAME);
            CANON = CANONICAL(EP);
            IF (CANON IS NULL) THEN
                FINDINGS = FINDINGS || '|error: entry point ''' || EP || ''' is not exported by the module';
            ELSE
            BEGIN
                IF (POSITION('|' || CANON || '|' IN DECLARED) = 0) THEN DECLARED = DECLARED || CANON || '|';
                IF (EP <> CANON) THEN
                    FINDINGS = FINDINGS || '|error: entry point ''' || EP || ''' is not exported: the module exports '''
                        || CANON || ''' (case matters)';
                ARGS = 0;
                L1 = 0; L2 = 0; L3 = 0; L4 = 0;
                IF (RETURN_ARG <> 0) THEN
                    FINDINGS = FINDINGS || '|error: the result is RETURNS PARAMETER ' || RETURN_ARG
                        || ': the module never writes into its arguments, it returns its result';
                FOR SELECT A.RDB$ARGUMENT_POSITION, A.RDB$MECHANISM,
                           COALESCE(A.RDB$FIELD_TYPE, D.RDB$FIELD_TYPE), COALESCE(A.RDB$FIELD_SCALE, D.RDB$FIELD_SCALE, 0),
                           COALESCE(A.RDB$CHARACTER_LENGTH, D.RDB$CHARACTER_LENGTH, A.RDB$FIELD_LENGTH, D.RDB$FIELD_LENGTH),
                           TRIM(C.RDB$CHARACTER_SET_NAME)
                    FROM RDB$FUNCTION_ARGUMENTS A
                    LEFT JOIN RDB$FIELDS D ON D.RDB$FIELD_NAME = A.RDB$FIELD_SOURCE
                    LEFT JOIN RDB$CHARACTER_SETS C
                        ON C.RDB$CHARACTER_SET_ID = COALESCE(A.RDB$CHARACTER_SET_ID, D.RDB$CHARACTER_SET_ID)
                    WHERE A.RDB$FUNCTION_NAME = :FNAME AND A.RDB$PACKAGE_NAME IS NOT DISTINCT FROM :PKG
                    ORDER BY IIF(A.RDB$ARGUMENT_POSITION = 0, 1, 0), A.RDB$ARGUMENT_POSITION
                    INTO POS, MECH, FTYPE, SCALE, LEN, CS
                DO
                BEGIN
                    TNAME = TYPE_NAME(FTYPE, SCALE, LEN);
                    -- With RETURNS PARAMETER n every declared value is an argument.
                    IF (POS <> RETURN_ARG OR RETURN_ARG <> 0) THEN
                    BEGIN
                        -- An argument. Legacy: the server passes exactly what
                        -- the declaration says. UDR: the server converts to
                        -- what the entry point takes.
                        ARGS = ARGS + 1;
                        WHAT = 'argument ' || POS;
                        IF (ARGS <= ARG_COUNT(CANON) AND ARG_KIND(CANON, ARGS) = 'T') THEN
                        BEGIN
                            IF (ARGS = 1) THEN L1 = LEN;
                            IF (ARGS = 2) THEN L2 = LEN;
                            IF (ARGS = 3) THEN L3 = LEN;
                            IF (ARGS = 4) THEN L4 = LEN;
                            IF (NOT UDR AND MECH IN (2, 3, 4)) THEN
                                FINDINGS = FINDINGS || '|error: ' || WHAT
                                    || ' is passed by descriptor: the entry point reads the address of a text';
                            ELSE IF (NOT UDR AND MECH = 0) THEN
                                FINDINGS = FINDINGS || '|error: ' || WHAT
                                    || ' is passed by value: the entry point reads the address of a text';
                            ELSE IF (NOT UDR AND FTYPE = 14) THEN
                                FINDINGS = FINDINGS || '|error: ' || WHAT || ' is ' || TNAME
                                    || ', which the server pads with blanks and need not end with a zero byte: '
                                    || 'the module reads the blanks as text; declare CSTRING(' || LEN || ')';
                            ELSE IF (NOT UDR AND FTYPE = 37) THEN
                                FINDINGS = FINDINGS || '|error: ' || WHAT || ' is ' || TNAME
                                    || ', which starts with its length and has no end byte: declare CSTRING(' || LEN || ')';
                            ELSE IF (NOT UDR AND FTYPE <> 40) THEN
                                FINDINGS = FINDINGS || '|error: ' || WHAT || ' is ' || TNAME
                                    || ': the entry point reads a text; declare CSTRING(' || ARG_LENGTH(CANON, ARGS) || ')';
                            ELSE
                            BEGIN
                                IF (NOT UDR AND NOT_WIN1251(CS, DB_CHARSET)) THEN
                                    FINDINGS = FINDINGS || '|warning: ' || WHAT || ' is in ' || COALESCE(CS, 'NONE')
                                        || ' (a text declared without a character set is in the database''s): '
                                        || 'Cyrillic reaches the module as other bytes than Windows-1251; '
                                        || 'declare CHARACTER SET WIN1251';
                                IF (FTYPE IN (14, 37, 40) AND LEN < ARG_LENGTH(CANON, ARGS)) THEN
                                    FINDINGS = FINDINGS || '|warning: ' || WHAT || ' holds ' || LEN
                                        || ' characters (' || IIF(UDR, CAST('declare_sanvel_udr.sql' AS VARCHAR(30)),
                                        'declare_sanvel.sql') || ': ' || ARG_LENGTH(CANON, ARGS)
                                        || '): a longer value fails with the server''s string truncation error';
                                IF (UDR AND FTYPE IN (14, 37, 40) AND LEN > ARG_LENGTH(CANON, ARGS)) THEN
                                    FINDINGS = FINDINGS || '|warning: ' || WHAT || ' holds ' || LEN
                                        || ' characters, the entry point takes ' || ARG_LENGTH(CANON, ARGS)
                                        || ': a longer value fails with the server''s string truncation error';
                            END
                        END
                        ELSE IF (ARGS <= ARG_COUNT(CANON)) THEN
                        BEGIN
                            IF (UDR) THEN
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
                                    || '1' || RPAD('', 0 - SCALE, '0') || '); declare SMALLINT';
                            ELSE IF (FTYPE IN (8, 16)) THEN
                                FINDINGS = FINDINGS || '|warning: ' || WHAT || ' is ' || TNAME
                                    || ': the module reads its low 16 bits, so a value outside -32768..32767 '
                                    || 'gives another value''s answer; SMALLINT is what it reads';
                            ELSE IF (FTYPE <> 7) THEN
                                FINDINGS = FINDINGS || '|error: ' || WHAT || ' is ' || TNAME
                                    || ': the entry point reads a 16-bit integer; declare SMALLINT';
                        END
                    END
                    ELSE IF (NOT UDR AND MECH < 0) THEN
                        FINDINGS = FINDINGS || '|error: the result is FREE_IT, but the module''s results are not '
                            || 'the server''s to free: Firebird 3 and later refuse every call ("Bad written UDF '
                            || 'detected"), older servers corrupt their memory; declare it without FREE_IT';
                    ELSE IF (CANON = 'GetAge') THEN
                    BEGIN
                        IF (UDR) THEN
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
                        IF (UDR) THEN
                        BEGIN
                            IF (FTYPE NOT IN (14, 37, 40)) THEN
                                FINDINGS = FINDINGS || '|error: the result is ' || TNAME || ': the function''s text '
                                    || 'does not convert to it; declare RETURNS VARCHAR(' || RESULT_LENGTH(CANON) || ')';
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
                                || 'returns the address of a text; declare CSTRING(' || RESULT_LENGTH(CANON) || ')';
                        ELSE IF (NOT_WIN1251(CS, DB_CHARSET)) THEN
                            FINDINGS = FINDINGS || '|warning: the result is in ' || COALESCE(CS, 'NONE')
                                || ' (a text declared without a character set is in the database''s): '
                                || 'the module''s Windows-1251 Cyrillic is read as other characters or refused; '
                                || 'declare CHARACTER SET WIN1251';
                        IF (FTYPE IN (14, 37, 40)) THEN
                        BEGIN
                            LONGEST = LONGEST_RESULT(CANON, L1, L2, L3, L4);
                            IF (LEN < LONGEST) THEN
                                FINDINGS = FINDINGS || '|warning: the result holds ' || LEN
                                    || ' characters, the function can give ' || LONGEST
                                    || ': a longer result fails with the server''s string truncation error';
                        END
                    END
                END
                IF (ARGS < ARG_COUNT(CANON)) THEN
                    FINDINGS = FINDINGS || '|error: ' || ARGS || ' argument' || IIF(ARGS = 1, CAST('' AS VARCHAR(1)), 's')
                        || ' declared, the entry point reads ' || ARG_COUNT(CANON) || IIF(UDR, CAST('' AS VARCHAR(60)),
                        ': it would read addresses that were never passed');
                ELSE IF (ARGS > ARG_COUNT(CANON)) THEN
                    FINDINGS = FINDINGS || '|warning: ' || ARGS || ' arguments declared, the entry point reads '
                        || ARG_COUNT(CANON) || ': the others are passed and never read';
            END

            -- One line per finding, the errors first.
            IF (FINDINGS = '') THEN FINDINGS = '|ok';
            ERRORS = 0;
            WARNINGS = 0;
            FINDINGS = FINDINGS || '|';
            POS = 0;
            WHILE (POS < 3) DO
            BEGIN
                WHAT = DECODE(POS, 0, '|error:', 1, '|warning:', '|ok');
                FINDING = FINDINGS;
                WHILE (POSITION(WHAT IN FINDING) > 0) DO
                BEGIN
                    FINDING = SUBSTRING(FINDING FROM POSITION(WHAT IN FINDING) + 1);
                    LINE = NULL;
                    FOR SELECT PIECE FROM WRAPPED(RPAD(:SHOWN_NAME, MAXVALUE(14, CHAR_LENGTH(:SHOWN_NAME))) || ' '
                            || RPAD(:ENTRY, MAXVALUE(12, CHAR_LENGTH(:ENTRY))) || ' '
                            || SUBSTRING(:FINDING FROM 1 FOR POSITION('|' IN :FINDING) - 1)) INTO LINE
                    DO SUSPEND;
                    IF (POS = 0) THEN ERRORS = ERRORS + 1;
                    IF (POS = 1) THEN WARNINGS = WARNINGS + 1;
                END
                POS = POS + 1;
            END
            IF (ERRORS > 0) THEN
            BEGIN
                ERRED_COUNT = ERRED_COUNT + 1;
                IF (CANON IS NOT NULL) THEN
                    TO_FIX = TO_FIX || IIF(UDR, 'U', 'L') || CANON || ' ' || SHOWN_NAME || '|';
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
    FOR SELECT PIECE FROM WRAPPED(IIF(:MISSING = '', 'Every one of the nine entry points is declared.',
            'Not declared: ' || :MISSING || '.')) INTO LINE DO SUSPEND;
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
        WHILE (TO_FIX <> '') DO
        BEGIN
            FINDING = SUBSTRING(TO_FIX FROM 1 FOR POSITION('|' IN TO_FIX) - 1);
            TO_FIX = SUBSTRING(TO_FIX FROM POSITION('|' IN TO_FIX) + 1);
            UDR = (SUBSTRING(FINDING FROM 1 FOR 1) = 'U');
            EP = SUBSTRING(FINDING FROM 2 FOR POSITION(' ' IN FINDING) - 2);
            SHOWN_NAME = SUBSTRING(FINDING FROM POSITION(' ' IN FINDING) + 1);
            -- The shipped declaration of the entry point under its SQL name.
            N = ARG_COUNT(EP);
            IF (UDR) THEN
                LINE = 'CREATE OR ALTER FUNCTION ' || SHOWN_NAME || ' (';
            ELSE
            BEGIN
                LINE = 'DROP EXTERNAL FUNCTION ' || SHOWN_NAME || ';';
                SUSPEND;
                LINE = 'DECLARE EXTERNAL FUNCTION ' || SHOWN_NAME;
            END
            SUSPEND;
            POS = 1;
            WHILE (POS <= N) DO
            BEGIN
                LINE = '    ' || IIF(UDR, ARG_NAME(EP, POS) || ' ', '')
                    || IIF(ARG_KIND(EP, POS) = 'S', 'SMALLINT',
                           IIF(UDR, 'VARCHAR(', 'CSTRING(') || ARG_LENGTH(EP, POS) || ') CHARACTER SET WIN1251')
                    || IIF(POS < N, ',', IIF(UDR, ')', CAST('' AS VARCHAR(1))));
                SUSPEND;
                POS = POS + 1;
            END
            LINE = '    RETURNS ' || IIF(EP = 'GetAge', IIF(UDR, CAST('INTEGER' AS VARCHAR(20)), 'INTEGER BY VALUE'),
                IIF(UDR, 'VARCHAR(', 'CSTRING(') || RESULT_LENGTH(EP) || ') CHARACTER SET WIN1251');
            SUSPEND;
            LINE = IIF(UDR, '    EXTERNAL NAME ''sanvel_udr!' || EP || ''' ENGINE UDR;',
                            '    ENTRY_POINT ''' || EP || ''' MODULE_NAME ''SANVEL'';');
            SUSPEND;
        END
        LINE = 'COMMIT;';
        SUSPEND;
    END
END^

SET TERM ; ^
COMMIT;
