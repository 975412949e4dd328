# SPDX-License-Identifier: MIT
# Draws the benchmark's plots from the data files a run wrote.
#   gnuplot -e "data='DIR'" bench/plots.gp    PNGs go into DIR beside the data
if (!exists("data")) data = "."

set terminal pngcairo size 900,520 font "sans,11"
set grid
set key top right

# Frame times: how many frames took how long, in 0.05 ms bins, every frame
# of every run.
bin(x) = 0.05 * floor(x / 0.05) + 0.025
set output data."/frametimes.png"
set title "Frame times during continuous redraw"
set xlabel "frame time, ms"
set ylabel "frames"
set logscale y
set yrange [0.8:*]
set xrange [0:*]
set boxwidth 0.05 absolute
set style fill transparent solid 0.4 noborder
plot data."/frametimes-floor.dat" using (bin($1)):(1) smooth frequency with boxes title "floor: clear + swap", \
     data."/frametimes-required.dat" using (bin($1)):(1) smooth frequency with boxes title "required calls inline", \
     data."/frametimes-tavrin.dat" using (bin($1)):(1) smooth frequency with boxes title "Tavrin"
unset logscale y
set style fill empty

# Key press to its console line, as cumulative distributions.
set output data."/keylatency.png"
set title "Key press to its KEY line on the console"
set xlabel "latency, ms"
set ylabel "fraction of presses at or below"
set key bottom right
set yrange [0:1]
set xrange [0:*]
plot data."/keylatency-required.dat" using 1:(1) smooth cnormal with steps lw 2 title "required calls inline", \
     data."/keylatency-tavrin.dat" using 1:(1) smooth cnormal with steps lw 2 title "Tavrin"
set yrange [*:*]

# Start-up, run by run, the three programs alternating.
set output data."/startup.png"
set title "Start-up: exec to the first frame on screen"
set xlabel "run"
set ylabel "ms"
set key top right
set xtics 1
set yrange [0:*]
plot data."/startup.dat" using 1:2 with linespoints lw 2 pt 7 title "floor: clear + swap", \
     data."/startup.dat" using 1:3 with linespoints lw 2 pt 7 title "required calls inline", \
     data."/startup.dat" using 1:4 with linespoints lw 2 pt 7 title "Tavrin"
