<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>ChartTexts</name>
    <message>
        <location filename="../src/reportchart/chart_layout.cpp" line="63"/>
        <source>pn</source>
        <translation>Mon</translation>
    </message>
    <message>
        <location filename="../src/reportchart/chart_layout.cpp" line="63"/>
        <source>wt</source>
        <translation>Tue</translation>
    </message>
    <message>
        <location filename="../src/reportchart/chart_layout.cpp" line="64"/>
        <source>śr</source>
        <translation>Wed</translation>
    </message>
    <message>
        <location filename="../src/reportchart/chart_layout.cpp" line="64"/>
        <source>cz</source>
        <translation>Thu</translation>
    </message>
    <message>
        <location filename="../src/reportchart/chart_layout.cpp" line="65"/>
        <source>pt</source>
        <translation>Fri</translation>
    </message>
    <message>
        <location filename="../src/reportchart/chart_layout.cpp" line="65"/>
        <source>sb</source>
        <translation>Sat</translation>
    </message>
    <message>
        <location filename="../src/reportchart/chart_layout.cpp" line="66"/>
        <source>nd</source>
        <translation>Sun</translation>
    </message>
    <message>
        <location filename="../src/reportchart/report_chart.cpp" line="190"/>
        <source>ten okres</source>
        <translation>this span</translation>
    </message>
    <message>
        <location filename="../src/reportchart/report_chart.cpp" line="195"/>
        <source>okres dłuższy niż słupek</source>
        <translation>period longer than a bar</translation>
    </message>
    <message>
        <location filename="../src/reportchart/report_chart.cpp" line="200"/>
        <source>poprzedni okres</source>
        <translation>earlier span</translation>
    </message>
    <message>
        <location filename="../src/reportchart/report_chart.cpp" line="192"/>
        <source>bez połączenia</source>
        <translation>no connection</translation>
    </message>
    <message>
        <location filename="../src/reportchart/report_chart.cpp" line="207"/>
        <source>poprzedni okres: bez połączenia</source>
        <translation>earlier span: no connection</translation>
    </message>
    <message>
        <location filename="../src/reportchart/report_chart.cpp" line="239"/>
        <source>Godzina</source>
        <translation>Hour</translation>
    </message>
    <message>
        <location filename="../src/reportchart/report_chart.cpp" line="240"/>
        <source>Miesiąc</source>
        <translation>Month</translation>
    </message>
    <message>
        <location filename="../src/reportchart/report_chart.cpp" line="241"/>
        <source>Dzień</source>
        <translation>Day</translation>
    </message>
    <message>
        <location filename="../src/reportchart/report_chart.cpp" line="252"/>
        <source>Osoby</source>
        <translation>Persons</translation>
    </message>
    <message>
        <location filename="../src/reportchart/report_chart.cpp" line="287"/>
        <source>Raport ruchu osób</source>
        <translation>People traffic report</translation>
    </message>
</context>
<context>
    <name>ExportTexts</name>
    <message>
        <location filename="../src/report/report_export.cpp" line="101"/>
        <location filename="../src/report/report_export.cpp" line="167"/>
        <location filename="../src/report/report_export.cpp" line="249"/>
        <source>Razem</source>
        <translation>Total</translation>
    </message>
    <message>
        <location filename="../src/report/report_export.cpp" line="116"/>
        <location filename="../src/report/report_export.cpp" line="266"/>
        <source>Uwaga</source>
        <translation>Note</translation>
    </message>
    <message>
        <location filename="../src/report/report_export.cpp" line="126"/>
        <source>pl</source>
        <comment>the page&apos;s language code</comment>
        <translation>en</translation>
    </message>
    <message>
        <location filename="../src/report/report_export.cpp" line="231"/>
        <source>Raport</source>
        <translation>Report</translation>
    </message>
    <message>
        <location filename="../src/report/report_export.cpp" line="275"/>
        <source>Godziny i dni</source>
        <translation>Hours and days</translation>
    </message>
</context>
<context>
    <name>PdfTexts</name>
    <message>
        <location filename="../src/reportchart/report_pdf.cpp" line="114"/>
        <source>strona %1</source>
        <translation>page %1</translation>
    </message>
    <message>
        <location filename="../src/reportchart/report_pdf.cpp" line="196"/>
        <source>Podsumowanie</source>
        <translation>Summary</translation>
    </message>
</context>
<context>
    <name>ReportTableModel</name>
    <message>
        <location filename="../src/widgets/report_table_model.cpp" line="111"/>
        <source>(bez nazwy)</source>
        <translation>(no name)</translation>
    </message>
</context>
<context>
    <name>ReportTexts</name>
    <message>
        <location filename="../src/report/report_table.cpp" line="30"/>
        <source>%1 os.</source>
        <translation>%1 persons</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="39"/>
        <source>poniedziałek</source>
        <translation>Monday</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="41"/>
        <source>wtorek</source>
        <translation>Tuesday</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="43"/>
        <source>środa</source>
        <translation>Wednesday</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="45"/>
        <source>czwartek</source>
        <translation>Thursday</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="47"/>
        <source>piątek</source>
        <translation>Friday</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="49"/>
        <source>sobota</source>
        <translation>Saturday</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="51"/>
        <source>niedziela</source>
        <translation>Sunday</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="60"/>
        <source>pon.</source>
        <translation>Mon</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="62"/>
        <source>wt.</source>
        <translation>Tue</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="64"/>
        <source>śr.</source>
        <translation>Wed</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="66"/>
        <source>czw.</source>
        <translation>Thu</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="68"/>
        <source>pt.</source>
        <translation>Fri</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="70"/>
        <source>sob.</source>
        <translation>Sat</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="72"/>
        <source>niedz.</source>
        <translation>Sun</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="81"/>
        <source>styczeń</source>
        <translation>January</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="83"/>
        <source>luty</source>
        <translation>February</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="85"/>
        <source>marzec</source>
        <translation>March</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="87"/>
        <source>kwiecień</source>
        <translation>April</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="89"/>
        <source>maj</source>
        <translation>May</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="91"/>
        <source>czerwiec</source>
        <translation>June</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="93"/>
        <source>lipiec</source>
        <translation>July</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="95"/>
        <source>sierpień</source>
        <translation>August</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="97"/>
        <source>wrzesień</source>
        <translation>September</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="99"/>
        <source>październik</source>
        <translation>October</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="101"/>
        <source>listopad</source>
        <translation>November</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="103"/>
        <source>grudzień</source>
        <translation>December</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="135"/>
        <source>do %1</source>
        <comment>up to a time of the day</comment>
        <translation>up to %1</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="136"/>
        <source>do %1 %2</source>
        <comment>up to a date and time</comment>
        <translation>up to %1 %2</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="143"/>
        <source>bez połączenia %1 min</source>
        <translation>no connection %1 min</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="145"/>
        <source>bez połączenia %1 h</source>
        <translation>no connection %1 h</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="146"/>
        <source>bez połączenia %1 h %2 min</source>
        <translation>no connection %1 h %2 min</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="196"/>
        <source>Szara część słupka: czas bez połączenia z licznikiem (dane mogą być niepełne).</source>
        <translation>Grey part of a bar: time without a connection to the counter (data may be incomplete).</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="169"/>
        <source>fotokomórka zasłonięta</source>
        <translation>photocell obstructed</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="175"/>
        <source>okres dłuższy niż słupek (od %1)</source>
        <translation>period longer than the bar (since %1)</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="178"/>
        <source>liczone w dłuższym okresie dalej</source>
        <translation>counted in a later longer period</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="180"/>
        <source>jeszcze nie było</source>
        <translation>not yet</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="182"/>
        <source>brak zapisów</source>
        <translation>no records</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="190"/>
        <source>Okres trwa: porównanie z tą samą częścią poprzedniego okresu (%1), średnia tylko z pełnych dni.</source>
        <translation>The span is still running: compared with the same part of the span before (%1), the average over complete days only.</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="194"/>
        <source>Brak zapisów w tym okresie.</source>
        <translation>No records in this span.</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="199"/>
        <source>W niektórych okresach fotokomórka była zasłonięta.</source>
        <translation>The photocell was obstructed in some periods.</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="202"/>
        <source>Jasne słupki: okres dłuższy niż słupek, liczony w całości na końcu.</source>
        <translation>Light bars: a period longer than the bar, counted whole at its end.</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="204"/>
        <source>Nieczytelne pliki: %1</source>
        <translation>Unreadable files: %1</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="211"/>
        <source>Pominięte wiersze: %1</source>
        <translation>Skipped lines: %1</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="221"/>
        <source>Data</source>
        <translation>Date</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="221"/>
        <source>Godzina</source>
        <translation>Hour</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="221"/>
        <source>Osoby</source>
        <translation>Persons</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="222"/>
        <source>Poprzedni okres (od %1)</source>
        <translation>Earlier span (from %1)</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="223"/>
        <source>Uwagi</source>
        <translation>Notes</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="256"/>
        <source>Lokalizacja</source>
        <translation>Location</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="258"/>
        <source>wszystkie (%1)</source>
        <translation>all (%1)</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="261"/>
        <location filename="../src/report/report_table.cpp" line="297"/>
        <source>bez nazwy</source>
        <translation>no name</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="269"/>
        <source>Okres</source>
        <translation>Span</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="273"/>
        <location filename="../src/report/report_table.cpp" line="379"/>
        <source>Razem</source>
        <translation>Total</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="276"/>
        <source>Średnio na pełny dzień</source>
        <translation>Average per complete day</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="277"/>
        <source>Średnio na dzień</source>
        <translation>Daily average</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="281"/>
        <source>Pełne dni z zapisami</source>
        <translation>Complete days with records</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="282"/>
        <source>Dni z zapisami</source>
        <translation>Days with records</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="286"/>
        <source>Dziś %1</source>
        <translation>Today %1</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="288"/>
        <source>Poprzedni okres</source>
        <translation>Earlier span</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="292"/>
        <source>Razem w poprzednim okresie</source>
        <translation>Total in the earlier span</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="299"/>
        <source>Razem: %1</source>
        <translation>Total: %1</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="300"/>
        <source>%1 (poprzednio %2)</source>
        <translation>%1 (before: %2)</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="305"/>
        <location filename="../src/report/report_table.cpp" line="310"/>
        <source>Zmiana</source>
        <translation>Change</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="310"/>
        <source>– (poprzednio 0)</source>
        <translation>– (earlier 0)</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="314"/>
        <source>Najwięcej osób w okresie</source>
        <translation>Busiest period</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="315"/>
        <source>Najwięcej osób w godzinie</source>
        <translation>Busiest hour</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="323"/>
        <source>Najwięcej osób w dniu</source>
        <translation>Busiest day</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="344"/>
        <source>wszystkie lokalizacje</source>
        <translation>all locations</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="350"/>
        <source>Ruch osób: %1%2</source>
        <translation>People traffic: %1%2</translation>
    </message>
    <message>
        <location filename="../src/report/report_table.cpp" line="355"/>
        <source>Osoby według godziny i dnia tygodnia</source>
        <translation>Persons by hour and weekday</translation>
    </message>
</context>
<context>
    <name>ReportWindow</name>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="48"/>
        <source>dzień</source>
        <comment>in a file name</comment>
        <translation>day</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="50"/>
        <source>tydzień</source>
        <comment>in a file name</comment>
        <translation>week</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="52"/>
        <source>miesiąc</source>
        <comment>in a file name</comment>
        <translation>month</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="54"/>
        <source>rok</source>
        <comment>in a file name</comment>
        <translation>year</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="56"/>
        <source>okres</source>
        <comment>in a file name</comment>
        <translation>range</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="88"/>
        <source>(bez nazwy)</source>
        <translation>(no name)</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="115"/>
        <source>Raport ruchu osób</source>
        <translation>People traffic report</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="126"/>
        <source>Dzień</source>
        <translation>Day</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="127"/>
        <source>Tydzień</source>
        <translation>Week</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="128"/>
        <source>Miesiąc</source>
        <translation>Month</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="129"/>
        <source>Rok</source>
        <translation>Year</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="130"/>
        <source>Zakres dat</source>
        <translation>Date range</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="144"/>
        <source>◀ Poprzedni</source>
        <translation>◀ Previous</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="145"/>
        <source>Następny ▶</source>
        <translation>Next ▶</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="147"/>
        <source>Dziś</source>
        <translation>Today</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="152"/>
        <source>Poprzedni okres (%1)</source>
        <translation>Previous span (%1)</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="154"/>
        <source>Następny okres (%1)</source>
        <translation>Next span (%1)</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="158"/>
        <source>Odśwież</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="161"/>
        <source>Okres:</source>
        <translation>Span:</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="171"/>
        <source>Lokalizacja:</source>
        <translation>Location:</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="185"/>
        <source>Podsumowanie</source>
        <translation>Summary</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="201"/>
        <source>Razem:</source>
        <translation>Total:</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="202"/>
        <source>Średnio dziennie:</source>
        <translation>Daily average:</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="204"/>
        <source>Poprzedni okres:</source>
        <translation>Earlier span:</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="205"/>
        <source>Zmiana:</source>
        <translation>Change:</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="199"/>
        <location filename="../src/widgets/report_window.cpp" line="424"/>
        <source>Najwięcej w godzinie:</source>
        <translation>Busiest hour:</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="207"/>
        <source>Najwięcej w dniu:</source>
        <translation>Busiest day:</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="229"/>
        <source>Tabela CSV…</source>
        <translation>CSV table…</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="230"/>
        <source>Tabela XLSX…</source>
        <translation>XLSX table…</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="231"/>
        <source>Wykres PNG…</source>
        <translation>PNG chart…</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="232"/>
        <source>Wykres SVG…</source>
        <translation>SVG chart…</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="233"/>
        <source>Raport PDF…</source>
        <translation>PDF report…</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="234"/>
        <source>Zamknij</source>
        <translation>Close</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="236"/>
        <source>Zapisz:</source>
        <translation>Save:</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="252"/>
        <source>Tabela</source>
        <translation>Table</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="253"/>
        <source>Godziny i dni tygodnia</source>
        <translation>Hours and weekdays</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="289"/>
        <source>Zapisz tabelę jako CSV</source>
        <translation>Save the table as CSV</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="293"/>
        <source>Zapisz tabelę jako XLSX</source>
        <translation>Save the table as XLSX</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="297"/>
        <source>Zapisz wykres jako PNG</source>
        <translation>Save the chart as PNG</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="301"/>
        <source>Zapisz wykres jako SVG</source>
        <translation>Save the chart as SVG</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="305"/>
        <source>Zapisz raport jako PDF</source>
        <translation>Save the report as PDF</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="378"/>
        <source>(wszystkie lokalizacje)</source>
        <translation>(all locations)</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="389"/>
        <source>Raport ruchu osób – %1</source>
        <translation>People traffic report – %1</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="390"/>
        <source>wszystkie lokalizacje</source>
        <translation>all locations</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="406"/>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="415"/>
        <source>%1 (dni z zapisami: %2)</source>
        <translation>%1 (days with records: %2)</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="415"/>
        <source>%1 (pełne dni z zapisami: %2)</source>
        <translation>%1 (complete days with records: %2)</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="421"/>
        <source>%1 (porównanie %2)</source>
        <translation>%1 (compared %2)</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="423"/>
        <source>Najwięcej w okresie:</source>
        <translation>Busiest period:</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="466"/>
        <source>raport</source>
        <comment>the start of a file name</comment>
        <translation>report</translation>
    </message>
    <message>
        <location filename="../src/widgets/report_window.cpp" line="489"/>
        <source>Nie można zapisać pliku %1: %2</source>
        <translation>Cannot save the file %1: %2</translation>
    </message>
</context>
</TS>
