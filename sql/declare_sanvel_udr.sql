/*
 * SANVEL, UDR edition: the nine functions through the external-routines
 * API (ENGINE UDR), for Firebird 3, 4 and 5. Same SQL names, lengths and
 * behaviour as the legacy declarations (declare_sanvel.sql); run one of the
 * two scripts in a database, not both. Run on a database that has the legacy
 * declarations, this script moves it to these: CREATE OR ALTER changes each
 * function in place, and what uses it keeps working.
 *
 * Run once per database, as its owner or SYSDBA, through the running server:
 *     isql-fb -user SYSDBA -fetch_password stdin -i declare_sanvel_udr.sql localhost:/path/to/database.fdb
 *     isql -user SYSDBA -i declare_sanvel_udr.sql localhost:C:\path\to\database.fdb   (Windows;
 *                                         the password from ISC_PASSWORD)
 * or, with no server holding the database, on the file itself
 * (isql-fb -i declare_sanvel_udr.sql /path/to/database.fdb): that form is
 * refused while a server has the database open.
 * The server finds the module sanvel_udr (libsanvel_udr.so, sanvel_udr.dll)
 * in its plugins/udr folder; UdfAccess does not concern it.
 *
 * Every text is VARCHAR ... CHARACTER SET WIN1251; the server converts from
 * and to the database's and the connection's character sets. An SQL NULL
 * argument counts as the empty text or 0 and no result is NULL, as with
 * the legacy declarations. An argument longer than its length is the
 * server's "string right truncation" error.
 */

/* LOWER1251(text): text in small letters, Cyrillic included. 200 characters. */
CREATE OR ALTER FUNCTION LOWER1251 (
    TEXT VARCHAR(200) CHARACTER SET WIN1251)
    RETURNS VARCHAR(200) CHARACTER SET WIN1251
    EXTERNAL NAME 'sanvel_udr!Lower' ENGINE UDR;

/* REPSUB(text, search, replacement): every occurrence replaced, Latin
 * letters without case; a replacement that would not end, or would end
 * over 5000 characters, gives the text back unchanged. */
CREATE OR ALTER FUNCTION REPSUB (
    TEXT VARCHAR(5000) CHARACTER SET WIN1251,
    SEARCH VARCHAR(255) CHARACTER SET WIN1251,
    REPLACEMENT VARCHAR(255) CHARACTER SET WIN1251)
    RETURNS VARCHAR(5000) CHARACTER SET WIN1251
    EXTERNAL NAME 'sanvel_udr!RepSub' ENGINE UDR;

/* GETPALATA(list, n): the n-th ';'-terminated item, at most 30 characters. */
CREATE OR ALTER FUNCTION GETPALATA (
    LIST VARCHAR(4000) CHARACTER SET WIN1251,
    ITEM SMALLINT)
    RETURNS VARCHAR(30) CHARACTER SET WIN1251
    EXTERNAL NAME 'sanvel_udr!GetPalata' ENGINE UDR;

/* GETHBS(flag): '+' for 1, '-' for anything else and for NULL. */
CREATE OR ALTER FUNCTION GETHBS (
    FLAG SMALLINT)
    RETURNS VARCHAR(1) CHARACTER SET WIN1251
    EXTERNAL NAME 'sanvel_udr!GetHBS' ENGINE UDR;

/* GETBRIGADA(m1, m2, m3, m4, n): first n characters of each member joined
 * with ','; the first empty (or NULL) member ends the line. */
CREATE OR ALTER FUNCTION GETBRIGADA (
    MEMBER1 VARCHAR(200) CHARACTER SET WIN1251,
    MEMBER2 VARCHAR(200) CHARACTER SET WIN1251,
    MEMBER3 VARCHAR(200) CHARACTER SET WIN1251,
    MEMBER4 VARCHAR(200) CHARACTER SET WIN1251,
    PREFIX SMALLINT)
    RETURNS VARCHAR(200) CHARACTER SET WIN1251
    EXTERNAL NAME 'sanvel_udr!GetBrigada' ENGINE UDR;

/* GETAGESTR(birth, reference): full years as text; '' instead of 0. The
 * dates 64 characters each, room for a TIMESTAMP WITH TIME ZONE. */
CREATE OR ALTER FUNCTION GETAGESTR (
    BIRTH VARCHAR(64) CHARACTER SET WIN1251,
    REFERENCE VARCHAR(64) CHARACTER SET WIN1251)
    RETURNS VARCHAR(3) CHARACTER SET WIN1251
    EXTERNAL NAME 'sanvel_udr!GetAgeStr' ENGINE UDR;

/* GETAGE(birth, reference): full years, 0 to 65535. */
CREATE OR ALTER FUNCTION GETAGE (
    BIRTH VARCHAR(64) CHARACTER SET WIN1251,
    REFERENCE VARCHAR(64) CHARACTER SET WIN1251)
    RETURNS INTEGER
    EXTERNAL NAME 'sanvel_udr!GetAge' ENGINE UDR;

/* GETFIO(full name): surname and initials. 250 in, 200 out. */
CREATE OR ALTER FUNCTION GETFIO (
    FULL_NAME VARCHAR(250) CHARACTER SET WIN1251)
    RETURNS VARCHAR(200) CHARACTER SET WIN1251
    EXTERNAL NAME 'sanvel_udr!GetFio' ENGINE UDR;

/* GETALIAS(name, alias): the alias when it is not empty, else the name. */
CREATE OR ALTER FUNCTION GETALIAS (
    NAME VARCHAR(250) CHARACTER SET WIN1251,
    ALIAS VARCHAR(250) CHARACTER SET WIN1251)
    RETURNS VARCHAR(250) CHARACTER SET WIN1251
    EXTERNAL NAME 'sanvel_udr!GetAlias' ENGINE UDR;

COMMIT;
