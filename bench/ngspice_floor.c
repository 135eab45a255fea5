/* The floor of the simulation's cost: libngspice alone, doing for each
 * design the least a measurement needs, one operating point, one AC sweep
 * and one transient with its Fourier analysis, all in the foreground, and
 * nothing else. It reads designs from standard input, netlists as
 * `vord-batch --netlist` writes them: each deck's analysis lines (".op",
 * ".ac", ".tran") become its commands, the transient's followed by
 * "fourier F v(out)" at the sine's frequency; lines "=command" after a deck
 * add commands of its own.
 *
 * For each design it prints "design N VB VE VC GAIN": the operating point's
 * v(b), v(e), v(c) and the AC sweep's largest |v(out) / v(in)|; at the end
 * "cpu_ms_per_design X", the process's CPU time (every thread) spent from the
 * first design's load to the last design's removal, divided by the designs.
 * With "-r N" every design is run N times (the figures are printed once).
 * It starts ngspice as any program would, start-up files and all, so that
 * it also shows what ngspice does with a user's own files. */
#include <math.h>
#include <stdbool.h>
/* after stdbool.h: the header uses bool */
#include <ngspice/sharedspice.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>

#define MAX_LINES 400
#define MAX_LINE 1024

static int quiet_output(char* text, int id, void* user) {
  (void)id;
  (void)user;
  if (getenv("VORD_FLOOR_ECHO") != NULL) fprintf(stderr, "%s\n", text);
  return 0;
}
static int no_status(char* text, int id, void* user) {
  (void)text;
  (void)id;
  (void)user;
  return 0;
}
static int on_exit_asked(int status, NG_BOOL unload, NG_BOOL quit, int id, void* user) {
  (void)unload;
  (void)quit;
  (void)id;
  (void)user;
  fprintf(stderr, "ngspice asked to exit with %d\n", status);
  exit(1);
}

static double cpu_seconds(void) {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return (double)usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1e-6 +
         (double)usage.ru_stime.tv_sec + usage.ru_stime.tv_usec * 1e-6;
}

static double real_value(const char* plot, const char* name) {
  char qualified[256];
  snprintf(qualified, sizeof qualified, "%s.%s", plot, name);
  pvector_info info = ngGet_Vec_Info(qualified);
  if (info == NULL || info->v_length < 1 || info->v_realdata == NULL) return NAN;
  return info->v_realdata[0];
}

static double largest_gain(const char* plot) {
  char out_name[256];
  char in_name[256];
  snprintf(out_name, sizeof out_name, "%s.v(out)", plot);
  snprintf(in_name, sizeof in_name, "%s.v(in)", plot);
  pvector_info out = ngGet_Vec_Info(out_name);
  if (out == NULL || out->v_compdata == NULL) return NAN;
  int n = out->v_length;
  double* gains = malloc(sizeof(double) * (size_t)n);
  for (int i = 0; i < n; ++i)
    gains[i] = hypot(out->v_compdata[i].cx_real, out->v_compdata[i].cx_imag);
  pvector_info in = ngGet_Vec_Info(in_name);
  double best = 0;
  for (int i = 0; i < n && in != NULL && in->v_compdata != NULL && i < in->v_length; ++i) {
    double g = gains[i] / hypot(in->v_compdata[i].cx_real, in->v_compdata[i].cx_imag);
    if (g > best) best = g;
  }
  free(gains);
  return best;
}

struct design {
  char* lines[MAX_LINES + 1];
  int count;
  char* commands[128];
  int command_count;
};

static void add_command(struct design* d, const char* command) {
  if (d->command_count < 128) d->commands[d->command_count++] = strdup(command);
}

/* The sine's frequency of the deck's "SIN(0 A F)", or 0. */
static double sine_frequency(const struct design* d) {
  for (int i = 0; i < d->count; ++i) {
    const char* sine = strstr(d->lines[i], "SIN(");
    double offset, amplitude, frequency;
    if (sine != NULL && sscanf(sine, "SIN(%lf %lf %lf", &offset, &amplitude, &frequency) == 3) {
      return frequency;
    }
  }
  return 0;
}

/* One design: the deck's lines up to ".end"; its analysis lines (".op",
 * ".ac", ".tran", the transient followed by a Fourier analysis of v(out) at
 * the sine's frequency) and "=" lines as commands. */
static int read_design(struct design* d) {
  char buffer[MAX_LINE];
  d->count = 0;
  d->command_count = 0;
  int ended = 0;
  while (fgets(buffer, sizeof buffer, stdin) != NULL) {
    buffer[strcspn(buffer, "\r\n")] = '\0';
    if (buffer[0] == '=') {
      add_command(d, buffer + 1);
    } else if (strcmp(buffer, ".op") == 0 || strncmp(buffer, ".ac ", 4) == 0) {
      add_command(d, buffer + 1);
    } else if (strncmp(buffer, ".tran ", 6) == 0) {
      add_command(d, buffer + 1);
      char fourier[64];
      snprintf(fourier, sizeof fourier, "fourier %.9g v(out)", sine_frequency(d));
      add_command(d, fourier);
    } else if (ended) {
      /* the next design's first line */
      ungetc('\n', stdin);
      for (int i = (int)strlen(buffer) - 1; i >= 0; --i) ungetc(buffer[i], stdin);
      break;
    } else if (d->count < MAX_LINES) {
      d->lines[d->count++] = strdup(buffer);
      ended = strcmp(buffer, ".end") == 0;
    }
  }
  d->lines[d->count] = NULL;
  return d->count > 0;
}

int main(int argc, char** argv) {
  int repeat = 1;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "-r") == 0 && i + 1 < argc) repeat = atoi(argv[++i]);
  }
  ngSpice_Init(quiet_output, no_status, on_exit_asked, NULL, NULL, NULL, NULL);
  static struct design designs[4096];
  int count = 0;
  while (count < 4096 && read_design(&designs[count])) ++count;
  double vb[4096], ve[4096], vc[4096], gain[4096];
  const double start = cpu_seconds();
  for (int r = 0; r < repeat; ++r) {
    for (int k = 0; k < count; ++k) {
      struct design* d = &designs[k];
      ngSpice_Circ(d->lines);
      for (int c = 0; c < d->command_count; ++c) {
        ngSpice_Command(d->commands[c]);
        const char* word = d->commands[c];
        if (strncmp(word, "op", 2) == 0) {
          const char* plot = ngSpice_CurPlot();
          vb[k] = real_value(plot, "v(b)");
          ve[k] = real_value(plot, "v(e)");
          vc[k] = real_value(plot, "v(c)");
        } else if (strncmp(word, "ac", 2) == 0) {
          gain[k] = largest_gain(ngSpice_CurPlot());
        }
      }
      ngSpice_Command("remcirc; destroy all");
    }
  }
  const double spent = cpu_seconds() - start;
  for (int k = 0; k < count; ++k) {
    printf("design %d %.9g %.9g %.9g %.9g\n", k + 1, vb[k], ve[k], vc[k], gain[k]);
  }
  printf("cpu_ms_per_design %.6f\n", count > 0 ? 1000 * spent / (count * repeat) : 0.0);
  return 0;
}
