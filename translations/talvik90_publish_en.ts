<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>PublishPage</name>
    <message>
        <location filename="../src/widgets/publish_page.cpp" line="49"/>
        <source>Publikowanie</source>
        <translation>Publishing</translation>
    </message>
    <message>
        <location filename="../src/widgets/publish_page.cpp" line="51"/>
        <source>Broker MQTT</source>
        <translation>MQTT broker</translation>
    </message>
    <message>
        <location filename="../src/widgets/publish_page.cpp" line="54"/>
        <source>puste: nic nie jest publikowane</source>
        <translation>empty: nothing is published</translation>
    </message>
    <message>
        <location filename="../src/widgets/publish_page.cpp" line="61"/>
        <source>ustawiony: TLS</source>
        <translation>set: TLS</translation>
    </message>
    <message>
        <location filename="../src/widgets/publish_page.cpp" line="62"/>
        <source>Adres brokera</source>
        <translation>Broker address</translation>
    </message>
    <message>
        <location filename="../src/widgets/publish_page.cpp" line="63"/>
        <location filename="../src/widgets/publish_page.cpp" line="92"/>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <location filename="../src/widgets/publish_page.cpp" line="64"/>
        <source>Prefiks tematów</source>
        <translation>Topic prefix</translation>
    </message>
    <message>
        <location filename="../src/widgets/publish_page.cpp" line="65"/>
        <source>Identyfikator licznika</source>
        <translation>Counter id</translation>
    </message>
    <message>
        <location filename="../src/widgets/publish_page.cpp" line="66"/>
        <source>Użytkownik</source>
        <translation>User</translation>
    </message>
    <message>
        <location filename="../src/widgets/publish_page.cpp" line="67"/>
        <source>Plik z hasłem</source>
        <translation>Password file</translation>
    </message>
    <message>
        <location filename="../src/widgets/publish_page.cpp" line="68"/>
        <source>Plik CA</source>
        <translation>CA file</translation>
    </message>
    <message>
        <location filename="../src/widgets/publish_page.cpp" line="75"/>
        <source>Test</source>
        <translation>Test</translation>
    </message>
    <message>
        <location filename="../src/widgets/publish_page.cpp" line="80"/>
        <source>Stan</source>
        <translation>Status</translation>
    </message>
    <message>
        <location filename="../src/widgets/publish_page.cpp" line="86"/>
        <source>Punkt stanu HTTP</source>
        <translation>HTTP status endpoint</translation>
    </message>
    <message>
        <location filename="../src/widgets/publish_page.cpp" line="90"/>
        <source>puste: wyłączony</source>
        <translation>empty: off</translation>
    </message>
    <message>
        <location filename="../src/widgets/publish_page.cpp" line="91"/>
        <source>Adres nasłuchu</source>
        <translation>Listen address</translation>
    </message>
    <message>
        <location filename="../src/widgets/publish_page.cpp" line="97"/>
        <source>Anuluj</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location filename="../src/widgets/publish_page.cpp" line="168"/>
        <source>Wyłączone</source>
        <translation>Off</translation>
    </message>
    <message>
        <location filename="../src/widgets/publish_page.cpp" line="168"/>
        <source>Wyłączone: %1</source>
        <translation>Off: %1</translation>
    </message>
    <message>
        <location filename="../src/widgets/publish_page.cpp" line="172"/>
        <source>Łączenie…</source>
        <translation>Connecting…</translation>
    </message>
    <message>
        <location filename="../src/widgets/publish_page.cpp" line="172"/>
        <source>Łączenie… (%1)</source>
        <translation>Connecting… (%1)</translation>
    </message>
    <message>
        <location filename="../src/widgets/publish_page.cpp" line="176"/>
        <source>Połączono z %1</source>
        <translation>Connected to %1</translation>
    </message>
    <message>
        <location filename="../src/widgets/publish_page.cpp" line="180"/>
        <source>Odmowa: %1</source>
        <translation>Refused: %1</translation>
    </message>
    <message>
        <location filename="../src/widgets/publish_page.cpp" line="184"/>
        <source>Inny monitor publikuje jako %1</source>
        <translation>Another monitor publishes as %1</translation>
    </message>
    <message>
        <location filename="../src/widgets/publish_page.cpp" line="198"/>
        <source>Broker przyjął połączenie.</source>
        <translation>The broker accepted the connection.</translation>
    </message>
    <message>
        <location filename="../src/widgets/publish_page.cpp" line="201"/>
        <source>Broker odmówił: %1</source>
        <translation>The broker refused: %1</translation>
    </message>
    <message>
        <location filename="../src/widgets/publish_page.cpp" line="206"/>
        <source>Brak połączenia: %1</source>
        <translation>No connection: %1</translation>
    </message>
    <message>
        <location filename="../src/widgets/publish_page.cpp" line="215"/>
        <source>Podaj adres brokera.</source>
        <translation>Enter the broker&apos;s address.</translation>
    </message>
    <message>
        <location filename="../src/widgets/publish_page.cpp" line="223"/>
        <source>Próba połączenia…</source>
        <translation>Trying to connect…</translation>
    </message>
    <message>
        <location filename="../src/widgets/publish_page.cpp" line="233"/>
        <location filename="../src/widgets/publish_page.cpp" line="248"/>
        <source>Błąd</source>
        <translation>Error</translation>
    </message>
    <message>
        <location filename="../src/widgets/publish_page.cpp" line="239"/>
        <source>Ostrzeżenie</source>
        <translation>Warning</translation>
    </message>
    <message>
        <location filename="../src/widgets/publish_page.cpp" line="240"/>
        <source>Zmiana identyfikatora licznika z %1 na %2: Home Assistant i centralna baza zobaczą nowy licznik, a dotychczasowy zostanie bez nowych danych. Zmienić?</source>
        <translation>Changing the counter id from %1 to %2: Home Assistant and the central store will see a new counter, and the old one gets no more data. Change it?</translation>
    </message>
    <message>
        <location filename="../src/widgets/settings_dialog.cpp" line="192"/>
        <source>Publikowanie…</source>
        <translation>Publishing…</translation>
    </message>
</context>
<context>
    <name>Publishing</name>
    <message>
        <location filename="../src/publish/publishing.cpp" line="205"/>
        <source>MQTT: połączono z %1 jako %2</source>
        <translation>MQTT: connected to %1 as %2</translation>
    </message>
    <message>
        <location filename="../src/publish/publishing.cpp" line="273"/>
        <source>MQTT: %1 odmawia połączenia: %2</source>
        <translation>MQTT: %1 refuses the connection: %2</translation>
    </message>
    <message>
        <location filename="../src/publish/publishing.cpp" line="285"/>
        <source>MQTT: utracono połączenie z %1 (%2)</source>
        <translation>MQTT: connection to %1 lost (%2)</translation>
    </message>
    <message>
        <location filename="../src/publish/publishing.cpp" line="286"/>
        <source>MQTT: brak połączenia z %1 (%2)</source>
        <translation>MQTT: no connection to %1 (%2)</translation>
    </message>
    <message>
        <location filename="../src/publish/publishing.cpp" line="307"/>
        <source>MQTT: inny monitor publikuje jako %1</source>
        <translation>MQTT: another monitor publishes as %1</translation>
    </message>
</context>
</TS>
