// Runs one piece of work per model of a plant on worker threads: each worker takes the next
// model not yet taken when it is done with one, so that a few large models do not leave the
// other workers idle. The work writes its result into the model's own slot, so the answer
// never depends on the number of workers or on the order in which they finish. Stateless;
// the caller owns the work and whatever it writes.
#ifndef KOLV_TOOLS_MODEL_WORKERS_H
#define KOLV_TOOLS_MODEL_WORKERS_H

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

class ModelProgress;

class ModelWorkers {
 public:
  // The workers when none are asked for: one per core of the machine, at least one.
  static unsigned DefaultJobs();

  // The number of workers that `text` asks for (--jobs N): a decimal number from 1 to 9999;
  // none for anything else.
  static std::optional<unsigned> JobsNamed(const std::string& text);

  // Calls `work(i)` once for each i from 0 to `count` - 1, on min(`jobs`, `count`) threads (on
  // the calling thread alone when that is 1), and tells `progress`, if non-null, of each call
  // that returned. The first exception that `work` throws stops the workers from taking more
  // models, and is thrown again here once every worker has ended.
  static void ForEach(std::size_t count, unsigned jobs,
                      const std::function<void(std::size_t)>& work, ModelProgress* progress);
};

#endif
