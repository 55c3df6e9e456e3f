/* A small table of people for the demo report. */
CREATE TABLE PEOPLE (
    ID        INTEGER NOT NULL PRIMARY KEY,
    FULL_NAME VARCHAR(120),
    BORN      DATE,
    WARDS     VARCHAR(200),
    WARD_NO   SMALLINT,
    TEAM1     VARCHAR(40), TEAM2 VARCHAR(40), TEAM3 VARCHAR(40), TEAM4 VARCHAR(40),
    HBS       SMALLINT,
    NICK      VARCHAR(40),
    NOTE      VARCHAR(200)
);

INSERT INTO PEOPLE VALUES (1, 'Иванов Иван Иванович', DATE '1960-05-17',
    'Палата 1;Палата 2;Палата 3;', 2, 'Петров', 'Сидоров', 'Кузнецов', 'Смирнов', 1, '',
    'Москва МОСКВА москва');
INSERT INTO PEOPLE VALUES (2, 'Петрова Мария Сергеевна', DATE '1985-12-31',
    'Терапия;Хирургия;', 1, 'Орлова', 'Белова', '', 'Ёлкина', 0, 'Маша',
    'Hello World');
INSERT INTO PEOPLE VALUES (3, 'Ёлкин Пётр', TIMESTAMP '2001-02-28 10:30:00',
    'А;;Б;', 3, 'Ёлкин', '', '', '', 1, NULL,
    'a-b-c');
INSERT INTO PEOPLE VALUES (4, 'ЩЕРБАКОВА ЮЛИЯ ЭДУАРДОВНА', DATE '1949-01-01',
    'Реанимация;', 5, NULL, 'Никто', '', '', NULL, 'Юля',
    'ЁЖИК В ТУМАНЕ');
COMMIT;
