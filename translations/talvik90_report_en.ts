<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>ChartTexts</name>
    <message>
        <location filename="../src/reportchart/chart_layout.cpp" line="54"/>
        <source>pn</source>
        <translation>Mon</translation>
    </message>
    <message>
        <location filename="../src/reportchart/chart_layout.cpp" line="54"/>
        <source>wt</source>
        <translation>Tue</translation>
    </message>
    <message>
        <location filename="../src/reportchart/chart_layout.cpp" line="55"/>
        <source>śr</source>
        <translation>Wed</translation>
    </message>
    <message>
        <location filename="../src/reportchart/chart_layout.cpp" line="55"/>
        <source>cz</source>
        <translation>Thu</translation>
    </message>
    <message>
        <location filename="../src/reportchart/chart_layout.cpp" line="56"/>
        <source>pt</source>
        <translation>Fri</translation>
    </message>
    <message>
        <location filename="../src/reportchart/chart_layout.cpp" line="56"/>
        <source>sb</source>
        <translation>Sat</translation>
    </message>
    <message>
        <location filename="../src/reportchart/chart_layout.cpp" line="57"/>
        <source>nd</source>
        <translation>Sun</translation>
    </message>
    <message>
        <location filename="../src/reportchart/report_chart.cpp" line="168"/>
        <source>ten okres</source>
        <translation>this span</translation>
    </message>
    <message>
        <location filename="../src/reportchart/report_chart.cpp" line="170"/>
        <source>niepełne dane</source>
        <translation>incomplete data</translation>
    </message>
    <message>
        <location filename="../src/reportchart/report_chart.cpp" line="173"/>
        <source>okres dłuższy niż słupek</source>
        <translation>period longer than a bar</translation>
    </message>
    <message>
        <location filename="../src/reportchart/report_chart.cpp" line="178"/>
        <source>poprzedni okres</source>
        <translation>earlier span</translation>
    </message>
    <message>
        <location filename="../src/reportchart/report_chart.cpp" line="185"/>
        <source>poprzedni okres: niepełne dane</source>
        <translation>earlier span: incomplete data</translation>
    </message>
    <message>
        <location filename="../src/reportchart/report_chart.cpp" line="213"/>
        <source>Godzina</source>
        <translation>Hour</translation>
    </message>
    <message>
        <location filename="../src/reportchart/report_chart.cpp" line="214"/>
        <source>Dzień</source>
        <translation>Day</translation>
    </message>
    <message>
        <location filename="../src/reportchart/report_chart.cpp" line="231"/>
        <source>Osoby</source>
        <translation>Persons</translation>
    </message>
    <message>
        <location filename="../src/reportchart/report_chart.cpp" line="266"/>
        <source>Raport ruchu osób</source>
        <translation>People traffic report</translation>
    </message>
</context>
<context>
    <name>ExportTexts</name>
    <message>
        <location filename="../src/report/report_export.cpp" line="98"/>
        <location filename="../src/report/report_export.cpp" line="164"/>
        <location filename="../src/report/report_export.cpp" line="236"/>
        <source>Razem</source>
        <translation>Total</translation>
    </message>
    <message>
        <location filename="../src/report/report_export.cpp" line="113"/>
        <location filename="../src/report/report_export.cpp" line="253"/>
        <source>Uwaga</source>
        <translation>Note</translation>
    </message>
    <message>
        <location filename="../src/report/report_export.cpp" line="123"/>
        <source>pl</source>
        <comment>the page&apos;s language code</comment>
        <translation>en</translation>
    </message>
    <message>
        <location filename="../src/report/report_export.cpp" line="218"/>
        <source>Raport</source>
        <translation>Report</translation>
    </message>
    <message>
        <location filename="../src/report/report_export.cpp" line="262"/>
        <source>Godziny i dni</source>
        <translation>Hours and days</translation>
    </message>
</context>
<context>
    <name>PdfTexts</name>
    <message>
        <location filename="../src/reportchart/report_pdf.cpp" line="116"/>
        <source>strona %1</source>
        <translation>page %1</translation>
    </message>
    <message>
        <location filename="../src/reportchart/report_pdf.cpp" line="198"/>
        <source>Podsumowanie</source>
        <translation>Summary</translation>
    </message>
</context>
<context>
    <name>ReportTexts</name>
    <message>
        <location filename="../src/report/report_table.cpp" line="26"/>
        <source>%1 os.</source>
        <translation>%1 persons</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="35"/>
        <source>poniedziałek</source>
        <translation>Monday</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="37"/>
        <source>wtorek</source>
        <translation>Tuesday</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="39"/>
        <source>środa</source>
        <translation>Wednesday</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="41"/>
        <source>czwartek</source>
        <translation>Thursday</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="43"/>
        <source>piątek</source>
        <translation>Friday</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="45"/>
        <source>sobota</source>
        <translation>Saturday</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="47"/>
        <source>niedziela</source>
        <translation>Sunday</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="56"/>
        <source>pon.</source>
        <translation>Mon</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="58"/>
        <source>wt.</source>
        <translation>Tue</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="60"/>
        <source>śr.</source>
        <translation>Wed</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="62"/>
        <source>czw.</source>
        <translation>Thu</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="64"/>
        <source>pt.</source>
        <translation>Fri</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="66"/>
        <source>sob.</source>
        <translation>Sat</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="68"/>
        <source>niedz.</source>
        <translation>Sun</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="77"/>
        <source>styczeń</source>
        <translation>January</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="79"/>
        <source>luty</source>
        <translation>February</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="81"/>
        <source>marzec</source>
        <translation>March</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="83"/>
        <source>kwiecień</source>
        <translation>April</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="85"/>
        <source>maj</source>
        <translation>May</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="87"/>
        <source>czerwiec</source>
        <translation>June</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="89"/>
        <source>lipiec</source>
        <translation>July</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="91"/>
        <source>sierpień</source>
        <translation>August</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="93"/>
        <source>wrzesień</source>
        <translation>September</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="95"/>
        <source>październik</source>
        <translation>October</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="97"/>
        <source>listopad</source>
        <translation>November</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="99"/>
        <source>grudzień</source>
        <translation>December</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="133"/>
        <source>niepełne dane (brak połączenia)</source>
        <translation>incomplete data (no connection)</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="135"/>
        <source>fotokomórka zasłonięta</source>
        <translation>photocell obstructed</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="141"/>
        <source>okres dłuższy niż słupek (od %1)</source>
        <translation>period longer than the bar (since %1)</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="144"/>
        <source>liczone w dłuższym okresie dalej</source>
        <translation>counted in a later longer period</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="146"/>
        <source>brak zapisów</source>
        <translation>no records</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="154"/>
        <source>Brak zapisów w tym okresie.</source>
        <translation>No records in this span.</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="157"/>
        <source>Szare słupki: niepełne dane (brak połączenia z licznikiem).</source>
        <translation>Grey bars: incomplete data (no connection to the counter).</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="159"/>
        <source>W niektórych okresach fotokomórka była zasłonięta.</source>
        <translation>The photocell was obstructed in some periods.</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="162"/>
        <source>Jasne słupki: okres dłuższy niż słupek, liczony w całości na końcu.</source>
        <translation>Light bars: a period longer than the bar, counted whole at its end.</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="164"/>
        <source>Nieczytelne pliki: %1</source>
        <translation>Unreadable files: %1</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="171"/>
        <source>Pominięte wiersze: %1</source>
        <translation>Skipped lines: %1</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="181"/>
        <source>Data</source>
        <translation>Date</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="181"/>
        <source>Godzina</source>
        <translation>Hour</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="181"/>
        <source>Osoby</source>
        <translation>Persons</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="182"/>
        <source>Poprzedni okres (od %1)</source>
        <translation>Earlier span (from %1)</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="183"/>
        <source>Uwagi</source>
        <translation>Notes</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="215"/>
        <source>Lokalizacja</source>
        <translation>Location</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="216"/>
        <source>Okres</source>
        <translation>Span</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="219"/>
        <location filename="../src/report/report_table.cpp" line="279"/>
        <source>Razem</source>
        <translation>Total</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="221"/>
        <source>Średnio na dzień</source>
        <translation>Daily average</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="224"/>
        <source>Dni z zapisami</source>
        <translation>Days with records</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="226"/>
        <source>Poprzedni okres</source>
        <translation>Earlier span</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="229"/>
        <source>Razem w poprzednim okresie</source>
        <translation>Total in the earlier span</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="232"/>
        <location filename="../src/report/report_table.cpp" line="237"/>
        <source>Zmiana</source>
        <translation>Change</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="237"/>
        <source>– (poprzednio 0)</source>
        <translation>– (earlier 0)</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="239"/>
        <source>Najwięcej osób w godzinie</source>
        <translation>Busiest hour</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="246"/>
        <source>Najwięcej osób w dniu</source>
        <translation>Busiest day</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="268"/>
        <source>Ruch osób: %1%2</source>
        <translation>People traffic: %1%2</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="274"/>
        <source>Osoby według godziny i dnia tygodnia</source>
        <translation>Persons by hour and weekday</translation>
    </message>
</context>
<context>
    <name>ReportWindow</name>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="45"/>
        <source>dzień</source>
        <comment>in a file name</comment>
        <translation>day</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="47"/>
        <source>tydzień</source>
        <comment>in a file name</comment>
        <translation>week</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="49"/>
        <source>miesiąc</source>
        <comment>in a file name</comment>
        <translation>month</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="56"/>
        <source>(bez nazwy)</source>
        <translation>(no name)</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="81"/>
        <source>Raport ruchu osób</source>
        <translation>People traffic report</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="92"/>
        <source>Dzień</source>
        <translation>Day</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="93"/>
        <source>Tydzień</source>
        <translation>Week</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="94"/>
        <source>Miesiąc</source>
        <translation>Month</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="102"/>
        <source>◀ Poprzedni</source>
        <translation>◀ Previous</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="103"/>
        <source>Następny ▶</source>
        <translation>Next ▶</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="104"/>
        <source>Dziś</source>
        <translation>Today</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="109"/>
        <source>Poprzedni okres (%1)</source>
        <translation>Previous span (%1)</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="111"/>
        <source>Następny okres (%1)</source>
        <translation>Next span (%1)</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="115"/>
        <source>Odśwież</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="118"/>
        <source>Okres:</source>
        <translation>Span:</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="126"/>
        <source>Lokalizacja:</source>
        <translation>Location:</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="136"/>
        <source>Podsumowanie</source>
        <translation>Summary</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="146"/>
        <source>Razem:</source>
        <translation>Total:</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="147"/>
        <source>Średnio dziennie:</source>
        <translation>Daily average:</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="148"/>
        <source>Poprzedni okres:</source>
        <translation>Earlier span:</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="149"/>
        <source>Zmiana:</source>
        <translation>Change:</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="150"/>
        <source>Najwięcej w godzinie:</source>
        <translation>Busiest hour:</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="151"/>
        <source>Najwięcej w dniu:</source>
        <translation>Busiest day:</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="169"/>
        <source>Tabela CSV…</source>
        <translation>CSV table…</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="170"/>
        <source>Tabela XLSX…</source>
        <translation>XLSX table…</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="171"/>
        <source>Wykres PNG…</source>
        <translation>PNG chart…</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="172"/>
        <source>Wykres SVG…</source>
        <translation>SVG chart…</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="173"/>
        <source>Raport PDF…</source>
        <translation>PDF report…</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="174"/>
        <source>Zamknij</source>
        <translation>Close</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="176"/>
        <source>Zapisz:</source>
        <translation>Save:</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="192"/>
        <source>Tabela</source>
        <translation>Table</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="193"/>
        <source>Godziny i dni tygodnia</source>
        <translation>Hours and weekdays</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="220"/>
        <source>Zapisz tabelę jako CSV</source>
        <translation>Save the table as CSV</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="224"/>
        <source>Zapisz tabelę jako XLSX</source>
        <translation>Save the table as XLSX</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="228"/>
        <source>Zapisz wykres jako PNG</source>
        <translation>Save the chart as PNG</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="232"/>
        <source>Zapisz wykres jako SVG</source>
        <translation>Save the chart as SVG</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="236"/>
        <source>Zapisz raport jako PDF</source>
        <translation>Save the report as PDF</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="305"/>
        <source>Raport ruchu osób – %1</source>
        <translation>People traffic report – %1</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="316"/>
        <source>%1 (dni z zapisami: %2)</source>
        <translation>%1 (days with records: %2)</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="355"/>
        <source>raport</source>
        <comment>the start of a file name</comment>
        <translation>report</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="377"/>
        <source>Nie można zapisać pliku %1: %2</source>
        <translation>Cannot save the file %1: %2</translation>
    </message>
</context>
</TS>
