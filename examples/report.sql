/* The demo report: every one of the nine functions, from SQL. */
SET LIST ON;
SELECT
    ID,
    CAST(FULL_NAME AS VARCHAR(40))                                           AS FULL_NAME,
    CAST(GETFIO(FULL_NAME) AS VARCHAR(30))                                   AS "GetFio",
    CAST(LOWER1251(FULL_NAME) AS VARCHAR(40))                                AS "Lower",
    BORN,
    GETAGE(BORN, DATE '2026-01-01')                                          AS "GetAge on 2026-01-01",
    CAST(GETAGESTR(BORN, CURRENT_DATE) AS VARCHAR(3))                        AS "GetAgeStr today",
    CAST(GETPALATA(WARDS, WARD_NO) AS VARCHAR(30))                           AS "GetPalata",
    CAST(GETBRIGADA(TEAM1, TEAM2, TEAM3, TEAM4, 3) AS VARCHAR(40))           AS "GetBrigada",
    CAST(GETHBS(HBS) AS VARCHAR(1))                                          AS "GetHBS",
    CAST(GETALIAS(FULL_NAME, NICK) AS VARCHAR(40))                           AS "GetAlias",
    CAST(REPSUB(NOTE, 'москва', 'Петербург') AS VARCHAR(40))                 AS "RepSub to Petersburg",
    CAST(REPSUB(REPSUB(NOTE, '-', ', '), 'world', 'There') AS VARCHAR(40))   AS "RepSub - and world"
FROM PEOPLE
ORDER BY ID;
