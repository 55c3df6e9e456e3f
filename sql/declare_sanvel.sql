/*
 * SANVEL: declarations of the nine external functions.
 *
 * Run once per database, as its owner or SYSDBA, through the running server:
 *     isql-fb -user SYSDBA -fetch_password stdin -i declare_sanvel.sql localhost:/path/to/database.fdb
 *     isql -user SYSDBA -i declare_sanvel.sql localhost:C:\path\to\database.fdb   (Windows;
 *                                         the password from ISC_PASSWORD)
 * or, with no server holding the database, on the file itself
 * (isql-fb -i declare_sanvel.sql /path/to/database.fdb).
 * The server must find the module SANVEL (SANVEL.so, SANVEL.dll) in a
 * folder that firebird.conf allows, for example
 *     UdfAccess = Restrict UDF
 * With "UdfAccess = None" (the packaged default) every call fails with
 * "module name or entrypoint could not be found".
 *
 * Every text is CSTRING ... CHARACTER SET WIN1251: the functions work on
 * Windows-1251 bytes, and the server converts to and from the database's
 * and the connection's character sets (UTF8 and NONE databases included).
 * A Unicode character that Windows-1251 lacks cannot be passed: the server
 * reports a transliteration error.
 *
 * Lengths: an argument longer than its declared length is the server's own
 * "string right truncation" error, before the function is called. The
 * results are never longer than the declared lengths below.
 *
 * NULL: an SQL NULL argument reaches a function as the empty text or as 0,
 * so these functions never return NULL (GETFIO(NULL) is '').
 *
 * The results live in areas of the calling thread until the server has
 * copied them: no FREE_IT.
 */

/* LOWER1251(text): text in small letters, Cyrillic included ('ИВАНОВ Иван' ->
 * 'иванов иван'). The length never changes; 200 characters in and out. */
/* C: const char* Lower(const char* text); */
DECLARE EXTERNAL FUNCTION LOWER1251
    CSTRING(200) CHARACTER SET WIN1251
    RETURNS CSTRING(200) CHARACTER SET WIN1251
    ENTRY_POINT 'Lower' MODULE_NAME 'SANVEL';

/* REPSUB(text, search, replacement): every occurrence of search replaced,
 * Latin letters compared without case ('Hello World', 'world', 'There' ->
 * 'Hello There'). An empty search changes nothing. A replacement that
 * would never end, or whose result would be longer than 5000 characters,
 * gives the text back unchanged. Text and result 5000, search and
 * replacement 255 characters. */
/* C: const char* RepSub(const char* text,
 *         const char* search,
 *         const char* replacement); */
DECLARE EXTERNAL FUNCTION REPSUB
    CSTRING(5000) CHARACTER SET WIN1251,
    CSTRING(255) CHARACTER SET WIN1251,
    CSTRING(255) CHARACTER SET WIN1251
    RETURNS CSTRING(5000) CHARACTER SET WIN1251
    ENTRY_POINT 'RepSub' MODULE_NAME 'SANVEL';

/* GETPALATA(list, n): the n-th item of a list whose items each end with ';'
 * ('Ward1;Ward2;', 2 -> 'Ward2'), cut to 30 characters; '' when there is no
 * such item. The list may hold 4000 characters. */
/* C: const char* GetPalata(const char* list, const int16_t* item); */
DECLARE EXTERNAL FUNCTION GETPALATA
    CSTRING(4000) CHARACTER SET WIN1251,
    SMALLINT
    RETURNS CSTRING(30) CHARACTER SET WIN1251
    ENTRY_POINT 'GetPalata' MODULE_NAME 'SANVEL';

/* GETHBS(flag): '+' when flag is 1, '-' for any other value and for NULL. */
/* C: const char* GetHBS(const int16_t* flag); */
DECLARE EXTERNAL FUNCTION GETHBS
    SMALLINT
    RETURNS CSTRING(1) CHARACTER SET WIN1251
    ENTRY_POINT 'GetHBS' MODULE_NAME 'SANVEL';

/* GETBRIGADA(m1, m2, m3, m4, n): the first n characters of each member
 * joined with ',' ('Petrov', 'Sidorov', 'Kuznetsov', 'Smirnov', 3 ->
 * 'Pet,Sid,Kuz,Smi'). The first empty (or NULL) member ends the line.
 * Members and result 200 characters. */
/* C: const char* GetBrigada(const char* member1,
 *         const char* member2,
 *         const char* member3,
 *         const char* member4,
 *         const int16_t* prefix); */
DECLARE EXTERNAL FUNCTION GETBRIGADA
    CSTRING(200) CHARACTER SET WIN1251,
    CSTRING(200) CHARACTER SET WIN1251,
    CSTRING(200) CHARACTER SET WIN1251,
    CSTRING(200) CHARACTER SET WIN1251,
    SMALLINT
    RETURNS CSTRING(200) CHARACTER SET WIN1251
    ENTRY_POINT 'GetBrigada' MODULE_NAME 'SANVEL';

/* GETAGESTR(birth, reference): full years between two dates as text
 * ('1960-05-17', '2001-05-17' -> '41'); '' instead of 0, for an age of
 * 1000 or more, and for a date that cannot be read. The dates may be DATE
 * or TIMESTAMP values or texts 'YYYY-MM-DD...', 64 characters each: room
 * for a TIMESTAMP WITH TIME ZONE (Firebird 4 and later; CURRENT_TIMESTAMP
 * is one), whose text ends in the zone's name, up to 57 characters. Only
 * the date is read, as the value's own zone has it. */
/* C: const char* GetAgeStr(const char* birth, const char* reference); */
DECLARE EXTERNAL FUNCTION GETAGESTR
    CSTRING(64) CHARACTER SET WIN1251,
    CSTRING(64) CHARACTER SET WIN1251
    RETURNS CSTRING(3) CHARACTER SET WIN1251
    ENTRY_POINT 'GetAgeStr' MODULE_NAME 'SANVEL';

/* GETAGE(birth, reference): full years between two dates as a number,
 * 0 to 65535; 0 for an empty (or NULL) date and a date that cannot be read. */
/* C: int32_t GetAge(const char* birth, const char* reference); */
DECLARE EXTERNAL FUNCTION GETAGE
    CSTRING(64) CHARACTER SET WIN1251,
    CSTRING(64) CHARACTER SET WIN1251
    RETURNS INTEGER BY VALUE
    ENTRY_POINT 'GetAge' MODULE_NAME 'SANVEL';

/* GETFIO(full name): surname and initials ('Иванов Иван Иванович' ->
 * 'Иванов И.И.'). 250 characters in, 200 out. */
/* C: const char* GetFio(const char* fullName); */
DECLARE EXTERNAL FUNCTION GETFIO
    CSTRING(250) CHARACTER SET WIN1251
    RETURNS CSTRING(200) CHARACTER SET WIN1251
    ENTRY_POINT 'GetFio' MODULE_NAME 'SANVEL';

/* GETALIAS(name, alias): the alias when it is not empty, else the name.
 * 250 characters each. */
/* C: const char* GetAlias(const char* name, const char* alias); */
DECLARE EXTERNAL FUNCTION GETALIAS
    CSTRING(250) CHARACTER SET WIN1251,
    CSTRING(250) CHARACTER SET WIN1251
    RETURNS CSTRING(250) CHARACTER SET WIN1251
    ENTRY_POINT 'GetAlias' MODULE_NAME 'SANVEL';

COMMIT;
