<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>Publishing</name>
    <message>
        <location filename="../src/publish/publishing.cpp" line="193"/>
        <source>MQTT: połączono z %1 jako %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../src/publish/publishing.cpp" line="259"/>
        <source>MQTT: %1 odmawia połączenia: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../src/publish/publishing.cpp" line="271"/>
        <source>MQTT: utracono połączenie z %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../src/publish/publishing.cpp" line="272"/>
        <source>MQTT: brak połączenia z %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <location filename="../src/publish/publishing.cpp" line="285"/>
        <source>MQTT: inny monitor publikuje jako %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
