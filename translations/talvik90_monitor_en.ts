<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>SettingsDialog</name>
    <message>
        <location filename="../src/widgets/settings_dialog.cpp" line="190"/>
        <source>Publikowanie…</source>
        <translation>Publishing…</translation>
    </message>
</context>
<context>
    <name>WeeklyReport</name>
    <message>
        <location filename="../src/monitor/weekly_report.cpp" line="100"/>
        <source>Raport tygodniowy zapisany: %1</source>
        <translation>Weekly report written: %1</translation>
    </message>
    <message>
        <location filename="../src/monitor/weekly_report.cpp" line="103"/>
        <source>Nie można zapisać raportu tygodniowego %1: %2</source>
        <translation>Cannot write the weekly report %1: %2</translation>
    </message>
    <message>
        <location filename="../src/monitor/weekly_report.cpp" line="117"/>
        <source>program zakończony (%1)</source>
        <translation>the program ended (%1)</translation>
    </message>
</context>
</TS>
